// The solid model record: lifecycle, deep copy, the face and vertex walks and
// the generic area and volume (see solid_model.h; the builders are in
// solid_model_builders.cpp).
#include "core/geometry/solid_model.h"

#include "core/geometry/space_kernel.h"
#include "core/base/core_memory.h"

// Bound of every loop walk, so that a corrupted loop ends in a failure.
static const int MAX_LOOP_STEPS = 1 << 22;
// The face-loop buffer grows by this many points.
static const int LOOP_BUFFER_STEP = 16;

// Plain dot product; compute_solid_measures uses it with a unit face normal, where it gives the
// signed distance of the face plane from the origin.
static double dot3(const Point3D &a, const Point3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---------------------------------------------------------------------------
// Lifecycle.

static void free_topology_lists(SolidTopology *topology) {
    // Each record's next link is read before the record is released, since it cannot be read
    // afterwards. The three list heads are then nulled so that the same topology block can be
    // filled again, which reset_solid_model and the failed copy path rely on.
    for (SolidVertex *v = topology->vertices; v;) {
        SolidVertex *next = v->next;
        release_block(v);
        v = next;
    }
    for (SolidEdge *e = topology->edges; e;) {
        SolidEdge *next = e->next;
        release_block(e);
        e = next;
    }
    for (SolidFace *f = topology->faces; f;) {
        SolidFace *next = f->next;
        release_block(f);
        f = next;
    }
    topology->vertices = nullptr;
    topology->edges = nullptr;
    topology->faces = nullptr;
}

// Zeroed memory gives empty lists, kind SOLID_NONE and convex 0. Area and volume are then set to
// -1 so the getters know nothing is cached. If the topology block cannot be had, the half-built
// record is released and null returned, so a returned model always has a topology.
SolidModel *create_solid_model() {
    SolidModel *solid = static_cast<SolidModel *>(alloc_zeroed_block(sizeof(SolidModel)));
    if (!solid) return nullptr;
    solid->topology = static_cast<SolidTopology *>(alloc_zeroed_block(sizeof(SolidTopology)));
    if (!solid->topology) {
        release_block(solid);
        return nullptr;
    }
    solid->area = -1.0;
    solid->volume = -1.0;
    return solid;
}

// Empties the lists but keeps the topology block itself, so builders and the copy can fill it
// again; returns 0 only for a null solid.
int reset_solid_model(SolidModel *solid) {
    if (!solid) return 0;
    if (solid->topology) free_topology_lists(solid->topology);
    solid->kind = SOLID_NONE;
    solid->convex = 0;
    solid->regular = 0;
    solid->area = -1.0;
    solid->volume = -1.0;
    return 1;
}

// Frees the records, the topology block and the record; a null topology is tolerated, a null solid
// answers 0.
int free_solid_model(SolidModel *solid) {
    if (!solid) return 0;
    if (solid->topology) {
        free_topology_lists(solid->topology);
        release_block(solid->topology);
    }
    release_block(solid);
    return 1;
}

// The caller's pointer is nulled even when it already held null, so releasing twice is harmless.
int release_solid_model(SolidModel **holder) {
    if (!holder) return 0;
    free_solid_model(*holder);
    *holder = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------
// Deep copy: every source record first gets its new twin in its copy link,
// then each twin is filled by mapping pointers through those links.

template <typename Record> static Record *reverse_list(Record *head) {
    // Reverses a singly linked list in place by relinking each record in front of those already
    // turned; A -> B -> C becomes C -> B -> A.
    Record *reversed = nullptr;
    while (head) {
        Record *next = head->next;
        head->next = reversed;
        reversed = head;
        head = next;
    }
    return reversed;
}

// A null link stays null, so an unset link such as a vertex without an edge stays unset in the
// copy.
template <typename Record> static Record *twin(const Record *record) {
    return record ? record->copy : nullptr;
}

// The target lists must be empty on entry, which copy_solid_model ensures by resetting the target.
// Twins are pushed at the head, so after the first pass the target lists run backwards: source
// faces A, B, C give C', B', A' until the final reversal restores A', B', C' and with it every
// face index. The source is declared const, but its records' copy links are written and cleared
// here.
static int copy_solid_topology(SolidTopology *target, const SolidTopology *source) {
    bool ok = true;
    // A loop stops at the first failed allocation; that record's copy link is then null and the
    // later lists get no twins at all.
    for (SolidVertex *v = source->vertices; v && ok; v = v->next) {
        SolidVertex *copy = static_cast<SolidVertex *>(alloc_zeroed_block(sizeof(SolidVertex)));
        v->copy = copy;
        if (!copy) ok = false;
        else {
            copy->next = target->vertices;
            target->vertices = copy;
        }
    }
    for (SolidEdge *e = source->edges; e && ok; e = e->next) {
        SolidEdge *copy = static_cast<SolidEdge *>(alloc_zeroed_block(sizeof(SolidEdge)));
        e->copy = copy;
        if (!copy) ok = false;
        else {
            copy->next = target->edges;
            target->edges = copy;
        }
    }
    for (SolidFace *f = source->faces; f && ok; f = f->next) {
        SolidFace *copy = static_cast<SolidFace *>(alloc_zeroed_block(sizeof(SolidFace)));
        f->copy = copy;
        if (!copy) ok = false;
        else {
            copy->next = target->faces;
            target->faces = copy;
        }
    }
    // Reached only when every source record has its twin, so each copy link below is non-null.
    if (ok) {
        for (SolidVertex *v = source->vertices; v; v = v->next) {
            v->copy->edge = twin(v->edge);
            v->copy->position = v->position;
        }
        for (SolidEdge *e = source->edges; e; e = e->next) {
            SolidEdge *c = e->copy;
            c->first_vertex = twin(e->first_vertex);
            c->second_vertex = twin(e->second_vertex);
            c->first_next = twin(e->first_next);
            c->second_next = twin(e->second_next);
            c->first_face = twin(e->first_face);
            c->second_face = twin(e->second_face);
        }
        for (SolidFace *f = source->faces; f; f = f->next) {
            f->copy->first_edge = twin(f->first_edge);
            f->copy->normal = f->normal;
            f->copy->convex = f->convex;
        }
        target->vertices = reverse_list(target->vertices);
        target->edges = reverse_list(target->edges);
        target->faces = reverse_list(target->faces);
    } else {
        // Frees the twins made before the failure, leaving the target topology empty.
        free_topology_lists(target);
    }
    // The copy links are scratch: leave no pointer into the copy behind.
    for (SolidVertex *v = source->vertices; v; v = v->next) v->copy = nullptr;
    for (SolidEdge *e = source->edges; e; e = e->next) e->copy = nullptr;
    for (SolidFace *f = source->faces; f; f = f->next) f->copy = nullptr;
    return ok ? 1 : SOLID_OUT_OF_MEMORY;
}

// Copying a model onto itself succeeds and changes nothing. The target is reset first, freeing its
// old records, and on any failure it is left reset rather than half copied. The cached area and
// volume come over as they are, so a copy never recomputes them.
int copy_solid_model(SolidModel *target, const SolidModel *source) {
    if (!target || !source) return 0;
    if (target == source) return 1;
    reset_solid_model(target);
    if (!target->topology) {
        target->topology = static_cast<SolidTopology *>(alloc_zeroed_block(sizeof(SolidTopology)));
        // Without a topology block the target stays reset and reports SOLID_OUT_OF_MEMORY.
        if (!target->topology) return SOLID_OUT_OF_MEMORY;
    }
    // A source without topology yields a target with empty lists.
    if (source->topology) {
        int code = copy_solid_topology(target->topology, source->topology);
        if (code != 1) {
            reset_solid_model(target);
            return code;
        }
    }
    target->kind = source->kind;
    target->convex = source->convex;
    target->regular = source->regular;
    target->area = source->area;
    target->volume = source->volume;
    return 1;
}

// ---------------------------------------------------------------------------
// Face loops and walks.

// Reads the loop of a face (the end vertex of each edge for this face, from
// the first edge) into a buffer that grows as needed; false on a broken link.
static bool read_face_loop(const SolidFace *face, Point3D **buffer, int *capacity, int *count) {
    *count = 0;
    // A face without edges yields an empty loop and still succeeds; compute_solid_measures then
    // skips it.
    const SolidEdge *edge = face->first_edge;
    if (!edge) return true;
    for (int steps = 0; steps < MAX_LOOP_STEPS; ++steps) {
        const SolidVertex *end;
        const SolidEdge *next;
        // The side of the edge on which this face lies decides the end vertex and the next edge,
        // following the orientation rule of SolidEdge.
        if (edge->first_face == face) {
            end = edge->first_vertex;
            next = edge->first_next;
        } else if (edge->second_face == face) {
            end = edge->second_vertex;
            next = edge->second_next;
        } else {
            // An edge that names neither side as this face means the loop has left the face.
            return false;
        }
        if (!end || !next) return false;
        // The buffer grows by LOOP_BUFFER_STEP points only when full and is kept across calls.
        // After the first face of a cube its capacity is 16, and the later four-point faces reuse
        // it without reallocating.
        if (*count == *capacity) {
            int grown = *capacity + LOOP_BUFFER_STEP;
            Point3D *block =
                static_cast<Point3D *>(reallocate_block(sizeof(Point3D) * (size_t)grown, *buffer));
            if (!block) return false;
            *buffer = block;
            *capacity = grown;
        }
        (*buffer)[(*count)++] = end->position;
        edge = next;
        // The loop closes on returning to the first edge; a triangle face ends after three points.
        if (edge == face->first_edge) return true;
    }
    // Running out of steps counts as a broken loop.
    return false;
}

// The count is zeroed before the argument check, so a caller with a valid count pointer sees 0 on
// failure; a missing topology counts as no faces.
int count_solid_faces(const SolidModel *solid, int *count) {
    if (count) *count = 0;
    if (!solid || !count) return 0;
    int n = 0;
    if (solid->topology)
        for (const SolidFace *f = solid->topology->faces; f; f = f->next) ++n;
    *count = n;
    return 1;
}

// One buffer serves all faces. info.vertices points into it, is overwritten by the next face and
// is freed at the end, which is why the info is valid only during the call. index is the list
// position, that is the face index.
int for_each_solid_face(const SolidModel *solid, SolidFaceCallback callback, void *user_data) {
    if (!solid || !callback) return 0;
    if (!solid->topology) return 1;
    Point3D *buffer = nullptr;
    int capacity = 0;
    int result = 1;
    int index = 0;
    for (const SolidFace *f = solid->topology->faces; f; f = f->next, ++index) {
        SolidFaceInfo info;
        if (!read_face_loop(f, &buffer, &capacity, &info.vertex_count)) {
            result = 0;
            break;
        }
        info.vertices = buffer;
        info.convex = f->convex;
        info.normal = f->normal;
        info.face_index = index;
        // A callback that stops the walk does not make it fail; the result becomes 0 only through
        // a broken loop or a failed buffer growth.
        if (callback(&info, user_data) != 1) break;
    }
    release_block(buffer);
    return result;
}

// Returns 1 whether or not the callback stops early; vertex_index is the list position.
int for_each_solid_vertex(const SolidModel *solid, SolidVertexCallback callback, void *user_data) {
    if (!solid || !callback) return 0;
    if (!solid->topology) return 1;
    int index = 0;
    for (const SolidVertex *v = solid->topology->vertices; v; v = v->next, ++index) {
        SolidVertexInfo info = {v->position, index};
        if (callback(&info, user_data) != 1) break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Measures.

// Area: each face measured along its reversed normal (its loop runs clockwise
// seen from outside). Volume: the divergence theorem with the origin as
// reference point.
int compute_solid_measures(SolidModel *solid) {
    // A solid whose convex flag is 0 is refused outright, and so is any face whose own flag is 0.
    if (!solid || !solid->topology || solid->convex == 0) return 0;
    double area = 0.0, volume = 0.0;
    Point3D *buffer = nullptr;
    int capacity = 0;
    bool ok = true;
    for (const SolidFace *f = solid->topology->faces; f && ok; f = f->next) {
        int count = 0;
        if (f->convex == 0 || !read_face_loop(f, &buffer, &capacity, &count)) {
            ok = false;
            break;
        }
        if (count == 0) continue;
        Point3D reversed = {-f->normal.x, -f->normal.y, -f->normal.z};
        double face_area = 0.0;
        // Loops of one or two points add no area; for three or more, a negative return from the
        // kernel fails the whole computation.
        if (count > 2 && compute_polygon_area_3d(&reversed, buffer, count, &face_area) < 0) {
            ok = false;
            break;
        }
        area += face_area;
        // Each face adds the cone from the origin over it. Its height is the distance of the face
        // plane along the unit normal, measured at any loop point, and the cone is height times
        // area over three. For a unit cube centred on the origin with each face area 1, each face
        // has height 0.5 and adds 1/6, and six faces give 1.
        volume += dot3(buffer[0], f->normal) * face_area / 3.0;
    }
    release_block(buffer);
    // On failure the cached values stay untouched; the buffer has already been freed.
    if (!ok) return 0;
    solid->area = area;
    solid->volume = volume;
    return 1;
}

// The output is zeroed before the argument check. A cached value of zero or more is returned as it
// stands, whatever the convex flag, so measures stored at creation are served even for non-convex
// prisms and pyramids. Only a solid whose convex flag is exactly 1 is computed on demand.
static int get_solid_measure(SolidModel *solid, double *value, bool want_area) {
    if (value) *value = 0.0;
    if (!solid || !value) return 0;
    double cached = want_area ? solid->area : solid->volume;
    if (cached >= 0.0) {
        *value = cached;
        return 1;
    }
    if (solid->convex != 1 || compute_solid_measures(solid) != 1) return 0;
    *value = want_area ? solid->area : solid->volume;
    return 1;
}

int get_solid_area(SolidModel *solid, double *area) { return get_solid_measure(solid, area, true); }

int get_solid_volume(SolidModel *solid, double *volume) {
    return get_solid_measure(solid, volume, false);
}

// ---------------------------------------------------------------------------
// Holders.

int release_polyhedron_data(PolyhedronData *data) {
    // kind is left as it was, so the construction type outlives the solid.
    if (!data) return 0;
    release_solid_model(&data->solid);
    data->convex = 0;
    data->regular = 0;
    return 1;
}

// Copying onto itself succeeds only when a solid is present. The target's old solid is released
// first, and kind, convex and regular are copied before the deep copy. After a failure the target
// therefore has no solid and zero flags but keeps the source's kind.
int copy_polyhedron_data(const PolyhedronData *source, PolyhedronData *target) {
    if (!source || !target) return 0;
    if (source == target) return source->solid ? 1 : 0;
    release_solid_model(&target->solid);
    target->kind = source->kind;
    target->convex = source->convex;
    target->regular = source->regular;
    if (source->solid) {
        SolidModel *copy = create_solid_model();
        if (copy && copy_solid_model(copy, source->solid) == 1) {
            target->solid = copy;
            return 1;
        }
        // Frees a copy whose deep copy failed. When create_solid_model itself failed, copy is null
        // and free_solid_model only answers 0.
        free_solid_model(copy);
    }
    // Also reached when the source has no solid, which counts as a failure.
    release_polyhedron_data(target);
    return 0;
}
