// The 3D Studio import (see model_import.h): one chunk walker serves the
// counting pass and the loading pass, so the arrays sized by the first hold
// exactly what the second finds.
#include "core/document/model_import.h"

#include "core/document/media_store.h"
#include "core/base/core_memory.h"
#include "core/document/model3d.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// A program with a page view replaces this with the view's own routine.
__attribute__((weak)) char *readResourceFile(const char *name, int *size) {
    if (size) *size = 0;
    (void)name;
    return nullptr;
}

enum ChunkId {
    CHUNK_MAIN = 0x4D4D,
    CHUNK_EDITOR = 0x3D3D,
    CHUNK_OBJECT = 0x4000,
    CHUNK_TRIANGLE_MESH = 0x4100,
    CHUNK_VERTEX_LIST = 0x4110,
    CHUNK_FACE_LIST = 0x4120,
    CHUNK_FACE_MATERIAL = 0x4130,
    CHUNK_UV_LIST = 0x4140,
    CHUNK_MATERIAL = 0xAFFF,
    CHUNK_MATERIAL_NAME = 0xA000,
    CHUNK_AMBIENT = 0xA010,
    CHUNK_DIFFUSE = 0xA020,
    CHUNK_SPECULAR = 0xA030,
    CHUNK_TEXTURE_MAP = 0xA200,
    CHUNK_TEXTURE_FILE = 0xA300
};

// A chunk header: a 16-bit identifier and a 32-bit length counting the header.
static const int CHUNK_HEADER_SIZE = 6;
// Names in the file, the terminator included.
static const int NAME_BYTES_MAX = 256;
// Colour sub-chunks that hold three floats; the others are taken as three bytes.
enum { CHUNK_COLOUR_FLOAT = 0x0010, CHUNK_COLOUR_LINEAR_FLOAT = 0x0013 };
// What a material holds until its colour chunks say otherwise.
static const double DEFAULT_COLOUR_COMPONENT = 0.360784313725;

// Objects, materials and texture names a file may hold, each: as many as the
// format counts a mesh's vertices with. A record costs the import and its
// text far more than the few bytes of its chunk (a 64 MiB file of empty
// objects took gigabytes and minutes), and a texture name asks the host for
// a file.
static const unsigned RECORDS_MAX = 65535;

// Lists an object may hold once each.
enum ObjectList { LIST_VERTICES = 1, LIST_FACES = 2, LIST_UVS = 4 };

struct ChunkWalk {
    StreamReader reader;
    Model3D *model;      // none in the counting pass
    int refused;
    int ended;
    // Records met so far in this pass.
    unsigned meshes, materials, texture_names;
    // The open object and material: where their chunk ends, 0 when none is open.
    int64_t object_end, material_end;
    ModelMesh *mesh;           // loading pass: the open object's mesh, none when skipped
    ModelMaterial *material;   // loading pass: the open material, none when skipped
    unsigned lists;            // ObjectList bits of the open object
    int64_t texture_bytes;
};

static int read_u16(StreamReader *reader, unsigned *out) {
    unsigned char b[2];
    if (!read_stream_bytes(reader, 2, b)) return 0;
    *out = (unsigned)b[0] | ((unsigned)b[1] << 8);
    return 1;
}

static int read_u32(StreamReader *reader, uint32_t *out) {
    unsigned char b[4];
    if (!read_stream_bytes(reader, 4, b)) return 0;
    *out = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
    return 1;
}

static int read_3ds_string(StreamReader *reader, char *out) {
    int consumed = 0;
    while (consumed < NAME_BYTES_MAX) {
        unsigned char c;
        if (!read_stream_bytes(reader, 1, &c)) break;
        out[consumed++] = (char)c;
        if (c == 0) return consumed;
    }
    out[consumed < NAME_BYTES_MAX ? consumed : NAME_BYTES_MAX - 1] = '\0';
    return consumed;
}

// n little-endian floats into doubles: 1; 0 when the data ends first; -1 for
// a value that is not finite (the <scene> text could not hold it).
static int read_3ds_floats(StreamReader *reader, int n, double *out) {
    for (int i = 0; i < n; ++i) {
        uint32_t bits;
        if (!read_u32(reader, &bits)) return 0;
        float value;
        memcpy(&value, &bits, sizeof value);
        if (!isfinite(value)) return -1;
        out[i] = value;
    }
    return 1;
}

// A cut list ends the walk; a value that is not finite refuses the file.
static int read_list_floats(ChunkWalk *walk, int n, double *out) {
    const int result = read_3ds_floats(&walk->reader, n, out);
    if (result < 0) walk->refused = 1;
    else if (result == 0) walk->ended = 1;
    return result == 1;
}

// The first colour sub-chunk: 1; 0 when the data ends first; -1 for a float
// component that is not finite. Some writers give the floats only: read as
// bytes, the rest of them would be walked as chunk headers.
static int read_3ds_color(StreamReader *reader, double out[3]) {
    unsigned id;
    uint32_t length;
    if (!read_u16(reader, &id) || !read_u32(reader, &length)) return 0;
    if (id == CHUNK_COLOUR_FLOAT || id == CHUNK_COLOUR_LINEAR_FLOAT) {
        const int result = read_3ds_floats(reader, 3, out);
        if (result != 1) return result;
        for (int i = 0; i < 3; ++i) out[i] = out[i] < 0 ? 0 : out[i] > 1 ? 1 : out[i];
        return 1;
    }
    unsigned char rgb[3];
    if (!read_stream_bytes(reader, 3, rgb)) return 0;
    for (int i = 0; i < 3; ++i) out[i] = rgb[i] / 255.0;
    return 1;
}

// Moves to end; a step back or past the data ends the walk.
static void skip_to(ChunkWalk *walk, int64_t end) {
    if (end < walk->reader.position || end > walk->reader.size) walk->ended = 1;
    else walk->reader.position = (int)end;
}

static int64_t chunk_end(int64_t start, uint32_t length) { return start + (int64_t)length; }

static ModelTexture *find_or_load_model_texture(ChunkWalk *walk, const char *name) {
    Model3D *model = walk->model;
    for (unsigned i = 0; i < model->texture_count; ++i)
        if (strcmp(model->textures[i].file_name, name) == 0) return &model->textures[i];
    if (model->texture_count >= walk->texture_names) return nullptr;
    const char *base = model_texture_base_name(name);
    if (!base) return nullptr;
    int size = 0;
    unsigned char *bytes = reinterpret_cast<unsigned char *>(readResourceFile(base, &size));
    if (!bytes || size <= 0 || walk->texture_bytes + size > MODEL_TEXTURE_BYTES_MAX) {
        release_block(bytes);
        return nullptr;
    }
    ModelTexture *texture = &model->textures[model->texture_count];
    texture->file_name = duplicate_text(name);
    if (!texture->file_name) {
        release_block(bytes);
        return nullptr;
    }
    texture->data = bytes;
    texture->size = size;
    walk->texture_bytes += size;
    model->texture_count++;
    return texture;
}

static void open_object(ChunkWalk *walk, int64_t end) {
    char name[NAME_BYTES_MAX];
    read_3ds_string(&walk->reader, name);
    walk->object_end = end;
    walk->lists = 0;
    walk->mesh = nullptr;
    const unsigned index = walk->meshes++;
    if (!walk->model) return;
    if (index >= walk->model->mesh_count) {
        // More objects than the counting pass found: the record is left out.
        skip_to(walk, end);
        walk->object_end = 0;
        return;
    }
    walk->mesh = &walk->model->meshes[index];
    walk->mesh->name = duplicate_text(name);
}

static void open_material(ChunkWalk *walk, int64_t end) {
    walk->material_end = end;
    walk->material = nullptr;
    const unsigned index = walk->materials++;
    if (!walk->model) return;
    if (index >= walk->model->material_count) {
        skip_to(walk, end);
        walk->material_end = 0;
        return;
    }
    ModelMaterial *material = &walk->model->materials[index];
    for (int i = 0; i < 3; ++i)
        material->ambiant[i] = material->diffuse[i] = material->specular[i] = DEFAULT_COLOUR_COMPONENT;
    walk->material = material;
}

// A list chunk belongs to the open object, once; a material chunk to the open material.
static int in_object(ChunkWalk *walk, int64_t start, unsigned list) {
    if (!walk->object_end || start >= walk->object_end || (walk->lists & list)) return 0;
    walk->lists |= list;
    return 1;
}

static int in_material(const ChunkWalk *walk, int64_t start) {
    return walk->material_end && start < walk->material_end;
}

static void read_vertex_list(ChunkWalk *walk) {
    unsigned count;
    if (!read_u16(&walk->reader, &count)) return;
    ModelMesh *mesh = walk->mesh;
    if (!mesh) return skip_to(walk, walk->reader.position + 12 * (int64_t)count);
    mesh->vertex_count = count;
    if (!count) return;
    mesh->vertices = static_cast<double *>(alloc_zeroed_block(3 * sizeof(double) * count));
    if (!mesh->vertices) {
        walk->refused = 1;
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        double *v = &mesh->vertices[3 * i];
        if (!read_list_floats(walk, 3, v)) return;
        v[1] = -v[1];
    }
}

static void read_face_list(ChunkWalk *walk) {
    unsigned count;
    if (!read_u16(&walk->reader, &count)) return;
    ModelMesh *mesh = walk->mesh;
    if (!mesh) return skip_to(walk, walk->reader.position + 8 * (int64_t)count);
    mesh->triangle_count = count;
    if (!count) return;
    mesh->triangles = static_cast<int *>(alloc_zeroed_block(3 * sizeof(int) * count));
    if (!mesh->triangles) {
        walk->refused = 1;
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        unsigned index[4];
        for (int k = 0; k < 4; ++k)
            if (!read_u16(&walk->reader, &index[k])) {
                walk->ended = 1;
                return;
            }
        for (int k = 0; k < 3; ++k) mesh->triangles[3 * i + k] = (int)index[k];
    }
}

static void read_uv_list(ChunkWalk *walk) {
    unsigned count;
    if (!read_u16(&walk->reader, &count)) return;
    ModelMesh *mesh = walk->mesh;
    if (!mesh) return skip_to(walk, walk->reader.position + 8 * (int64_t)count);
    mesh->uv_count = count;
    if (!count) return;
    mesh->uvs = static_cast<double *>(alloc_zeroed_block(2 * sizeof(double) * count));
    if (!mesh->uvs) {
        walk->refused = 1;
        return;
    }
    read_list_floats(walk, 2 * (int)count, mesh->uvs);
}

static void read_face_material(ChunkWalk *walk, int64_t end) {
    char name[NAME_BYTES_MAX];
    read_3ds_string(&walk->reader, name);
    if (walk->mesh) {
        for (unsigned i = 0; i < walk->materials && i < walk->model->material_count; ++i) {
            ModelMaterial *material = &walk->model->materials[i];
            if (material->name && strcmp(material->name, name) == 0) {
                walk->mesh->material = material;
                break;
            }
        }
    }
    // The face numbers that follow the name.
    skip_to(walk, end);
}

static void read_material_name(ChunkWalk *walk) {
    char name[NAME_BYTES_MAX];
    read_3ds_string(&walk->reader, name);
    if (!walk->material) return;
    release_block(walk->material->name);
    walk->material->name = duplicate_text(name);
}

static void read_colour(ChunkWalk *walk, unsigned id) {
    double rgb[3];
    const int read = read_3ds_color(&walk->reader, rgb);
    if (read != 1) {
        if (read < 0) walk->refused = 1;
        else walk->ended = 1;
        return;
    }
    if (!walk->material) return;
    // The file's ambient colour is drawn as the diffuse one and the other way
    // round: the page view draws with the ambiant slot as the main colour.
    double *slot = id == CHUNK_AMBIENT ? walk->material->diffuse
                   : id == CHUNK_DIFFUSE ? walk->material->ambiant
                                         : walk->material->specular;
    memcpy(slot, rgb, sizeof rgb);
}

static void read_texture_file(ChunkWalk *walk) {
    char name[NAME_BYTES_MAX];
    read_3ds_string(&walk->reader, name);
    walk->texture_names++;
    if (!walk->model) return;
    if (walk->material) walk->material->texture = find_or_load_model_texture(walk, name);
}

// One chunk whose header was read at start; 0 when the file is refused.
static int walk_chunk(ChunkWalk *walk, unsigned id, int64_t start, int64_t end) {
    switch (id) {
    case CHUNK_MAIN:
    case CHUNK_EDITOR:
    case CHUNK_TRIANGLE_MESH:
    case CHUNK_TEXTURE_MAP:
        return 1;   // the sub-chunks follow the header
    case CHUNK_OBJECT:
        open_object(walk, end);
        return 1;
    case CHUNK_VERTEX_LIST:
        if (!in_object(walk, start, LIST_VERTICES)) return 0;
        read_vertex_list(walk);
        return 1;
    case CHUNK_FACE_LIST:
        if (!in_object(walk, start, LIST_FACES)) return 0;
        read_face_list(walk);
        return 1;
    case CHUNK_UV_LIST:
        if (!in_object(walk, start, LIST_UVS)) return 0;
        read_uv_list(walk);
        return 1;
    case CHUNK_FACE_MATERIAL:
        if (!in_object(walk, start, 0)) return 0;
        read_face_material(walk, end);
        return 1;
    case CHUNK_MATERIAL:
        open_material(walk, end);
        return 1;
    case CHUNK_MATERIAL_NAME:
    case CHUNK_AMBIENT:
    case CHUNK_DIFFUSE:
    case CHUNK_SPECULAR:
    case CHUNK_TEXTURE_FILE:
        if (!in_material(walk, start)) return 0;
        if (id == CHUNK_MATERIAL_NAME) read_material_name(walk);
        else if (id == CHUNK_TEXTURE_FILE) read_texture_file(walk);
        else read_colour(walk, id);
        return 1;
    default:
        skip_to(walk, end);
        return 1;
    }
}

// Walks every chunk from the start; 0 when the file is refused.
static int walk_3ds_chunks(ChunkWalk *walk) {
    walk->reader.position = 0;
    walk->meshes = walk->materials = 0;
    walk->object_end = walk->material_end = 0;
    walk->mesh = nullptr;
    walk->material = nullptr;
    walk->lists = 0;
    walk->ended = walk->refused = 0;
    int first = 1;
    while (!walk->ended && !walk->refused) {
        const int64_t start = walk->reader.position;
        unsigned id;
        uint32_t length;
        if (!read_u16(&walk->reader, &id) || !read_u32(&walk->reader, &length)) break;
        if (first && id != CHUNK_MAIN) return 0;
        first = 0;
        if (!walk_chunk(walk, id, start, chunk_end(start, length))) return 0;
        if (walk->object_end && walk->reader.position >= walk->object_end) walk->object_end = 0;
        if (walk->material_end && walk->reader.position >= walk->material_end) walk->material_end = 0;
    }
    return !first && !walk->refused;
}

static int count_3ds_chunks(ChunkWalk *walk) {
    walk->model = nullptr;
    walk->texture_names = 0;
    return walk_3ds_chunks(walk);
}

static int load_3ds_chunks(ChunkWalk *walk, Model3D *model) {
    walk->model = model;
    walk->texture_bytes = 0;
    return walk_3ds_chunks(walk);
}

const char *model_texture_base_name(const char *name) {
    if (!name) return nullptr;
    const char *base = name;
    for (const char *p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    if (!*base || strcmp(base, ".") == 0 || strcmp(base, "..") == 0) return nullptr;
    return base;
}

struct PlacedVertex {
    double x, y, z;
    int index;
};

static int compare_placed_vertices(const void *a, const void *b) {
    const PlacedVertex *p = static_cast<const PlacedVertex *>(a), *q = static_cast<const PlacedVertex *>(b);
    if (p->x != q->x) return p->x < q->x ? -1 : 1;
    if (p->y != q->y) return p->y < q->y ? -1 : 1;
    if (p->z != q->z) return p->z < q->z ? -1 : 1;
    return p->index < q->index ? -1 : p->index > q->index;
}

// Sorting brings the vertices of one place together in index order; the
// pairwise rule then leaves each pointing at the group's last vertex, and the
// last at the one before it.
int find_coincident_vertices(const double *vertices, unsigned count, int *twins) {
    if (!count) return 1;
    if (!vertices || !twins) return 0;
    PlacedVertex *placed = static_cast<PlacedVertex *>(allocate_block(sizeof(PlacedVertex) * count));
    if (!placed) return 0;
    unsigned n = 0;
    for (unsigned i = 0; i < count; ++i) {
        const double *v = &vertices[3 * i];
        twins[i] = -1;
        // A NaN equals nothing, not even itself: such a vertex has no twin.
        if (isnan(v[0]) || isnan(v[1]) || isnan(v[2])) continue;
        placed[n++] = {v[0], v[1], v[2], (int)i};
    }
    qsort(placed, n, sizeof *placed, compare_placed_vertices);
    for (unsigned begin = 0; begin < n;) {
        unsigned end = begin + 1;
        while (end < n && placed[end].x == placed[begin].x && placed[end].y == placed[begin].y &&
               placed[end].z == placed[begin].z)
            ++end;
        if (end - begin > 1) {
            const int last = placed[end - 1].index;
            for (unsigned k = begin; k + 1 < end; ++k) twins[placed[k].index] = last;
            twins[last] = placed[end - 2].index;
        }
        begin = end;
    }
    release_block(placed);
    return 1;
}

static void add_to_normal(double *normals, int index, const double n[3]) {
    for (int a = 0; a < 3; ++a) normals[3 * index + a] += n[a];
}

static void sum_face_normals(ModelMesh *mesh, const int *twins) {
    for (unsigned t = 0; t < mesh->triangle_count; ++t) {
        const int *tri = &mesh->triangles[3 * t];
        const double *v0 = &mesh->vertices[3 * tri[0]], *v1 = &mesh->vertices[3 * tri[1]],
                     *v2 = &mesh->vertices[3 * tri[2]];
        const double a[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
        const double b[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
        // Not normalised: a larger face weighs more.
        const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) continue;
        for (int k = 0; k < 3; ++k) {
            add_to_normal(mesh->normals, tri[k], n);
            if (twins && twins[tri[k]] >= 0) add_to_normal(mesh->normals, twins[tri[k]], n);
        }
    }
}

static void normalise_normals(ModelMesh *mesh) {
    for (unsigned i = 0; i < mesh->normal_count; ++i) {
        double *n = &mesh->normals[3 * i];
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) n[0] = n[1] = n[2] = 1;
        const double length = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Sums of huge faces can overflow: such a normal points nowhere useful.
        if (!isfinite(length) || length == 0) {
            n[0] = n[1] = n[2] = 1 / sqrt(3.0);
            continue;
        }
        for (int a = 0; a < 3; ++a) n[a] /= length;
    }
}

int compute_model_normals(Model3D *model) {
    if (!model) return 0;
    unsigned largest = 0;
    for (unsigned i = 0; i < model->mesh_count; ++i)
        if (model->meshes[i].vertex_count > largest) largest = model->meshes[i].vertex_count;
    int *twins = largest ? static_cast<int *>(allocate_block(sizeof(int) * largest)) : nullptr;
    if (largest && !twins) return 0;
    int whole = 1;
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        ModelMesh *mesh = &model->meshes[i];
        release_block(mesh->normals);
        mesh->normals = nullptr;
        mesh->normal_count = 0;
        if (!mesh->vertex_count) continue;
        mesh->normals = static_cast<double *>(alloc_zeroed_block(3 * sizeof(double) * mesh->vertex_count));
        if (!mesh->normals) {
            whole = 0;
            continue;
        }
        mesh->normal_count = mesh->vertex_count;
        // Textured meshes repeat vertices along texture seams: both copies share one normal.
        const int textured = mesh->material && mesh->material->texture;
        if (textured && !find_coincident_vertices(mesh->vertices, mesh->vertex_count, twins)) {
            whole = 0;
            continue;
        }
        sum_face_normals(mesh, textured ? twins : nullptr);
        normalise_normals(mesh);
    }
    release_block(twins);
    return whole;
}

// Indices inside the vertices, uvs for every vertex or none.
static int meshes_are_sound(const Model3D *model) {
    for (unsigned i = 0; i < model->mesh_count; ++i) {
        const ModelMesh *mesh = &model->meshes[i];
        if (mesh->uv_count && mesh->uv_count != mesh->vertex_count) return 0;
        for (unsigned k = 0; k < 3 * mesh->triangle_count; ++k)
            if ((unsigned)mesh->triangles[k] >= mesh->vertex_count) return 0;
    }
    return 1;
}

static int allocate_records(Model3D *model, unsigned meshes, unsigned materials, unsigned textures) {
    if (meshes && !(model->meshes = static_cast<ModelMesh *>(alloc_zeroed_block(sizeof(ModelMesh) * meshes))))
        return 0;
    model->mesh_count = meshes;
    if (materials &&
        !(model->materials = static_cast<ModelMaterial *>(alloc_zeroed_block(sizeof(ModelMaterial) * materials))))
        return 0;
    model->material_count = materials;
    if (textures && !(model->textures = static_cast<ModelTexture *>(alloc_zeroed_block(sizeof(ModelTexture) * textures))))
        return 0;
    return 1;
}

Model3D *import_3ds_model(int preview_size, int size, const void *data, const void *preview) {
    if (!data || size < CHUNK_HEADER_SIZE) return nullptr;
    ChunkWalk walk;
    memset(&walk, 0, sizeof walk);
    walk.reader.data = static_cast<const unsigned char *>(data);
    walk.reader.size = size;
    if (!count_3ds_chunks(&walk)) return nullptr;
    if (walk.meshes > RECORDS_MAX || walk.materials > RECORDS_MAX || walk.texture_names > RECORDS_MAX)
        return nullptr;
    Model3D *model = static_cast<Model3D *>(alloc_zeroed_block(sizeof(Model3D)));
    if (!model) return nullptr;
    const unsigned texture_names = walk.texture_names;
    int sound = allocate_records(model, walk.meshes, walk.materials, texture_names);
    walk.texture_names = texture_names;
    if (sound) sound = load_3ds_chunks(&walk, model) && meshes_are_sound(model);
    if (sound && preview && preview_size > 0) {
        model->preview = static_cast<unsigned char *>(allocate_copy(preview, (size_t)preview_size));
        sound = model->preview != nullptr;
    }
    if (!sound) {
        free_model3d(model);
        return nullptr;
    }
    model->preview_size = preview_size > 0 ? preview_size : 0;
    if (!compute_model_normals(model)) {
        free_model3d(model);
        return nullptr;
    }
    compute_model3d_bounds(model);
    find_model3d_windings(model);
    return model;
}
