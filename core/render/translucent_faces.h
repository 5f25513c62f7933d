// Translucent faces: the triangles of translucent solids and instrument models
// are queued during passes 1 and 3 and drawn at the start of pass 4, back to
// front, through a splitting tree whose planes are the triangles themselves.
// Invariants: (1) the queue holds at most TRANSPARENT_QUEUE_SIZE records and
// the tree at most TRANSPARENT_POOL_SIZE nodes, in fixed process-wide storage,
// so a frame allocates nothing; what does not fit is dropped; (2) positions are
// in normalised device coordinates (z grows away from the viewer); (3) the tree
// is built and walked without recursion, so its depth is bounded only by the
// pool.
#pragma once

struct DrawStyle;

enum {
    TRANSPARENT_QUEUE_SIZE = 8192,
    TRANSPARENT_POOL_SIZE = 32768
};

struct TransparentTriangle {
    double vertices[9];       // three points x, y, z in normalised device coordinates
    double normals[9];        // three normals for the pass-4 model-view
    double plane_normal[3];   // unit, pointing away from the viewer; set when inserted
    double color[4];
    int group;                // the kind of face: orders the insertion
    int matte;                // 1: lit without the white highlight (see queue_matte_transparent_triangle)
};

struct TransparentNode {
    TransparentTriangle triangle;
    int nearer;               // the side of negative signed distance, or -1
    int farther;              // positive, or -1
    int next;                 // the next node of the same plane, or -1
};

// Queues a triangle (see the pass rules there); in passes 2 and 3 it also
// writes the stencil through GL. n1 is the triangle's first normal; a missing
// n2 gives all three the triangle's normal, a missing n1 or n3 takes n2. 1
// when queued.
int queue_transparent_triangle(const double *n1, const double *v1, const double *v2, const double *v3,
                               const double *n2, const double *n3, const DrawStyle *style, int group);
// The same for the faces of the instruments: their pale colour at its low
// alpha would be washed out to white by the highlight, and the instrument
// lost on a white page, so they are lit without it.
int queue_matte_transparent_triangle(const double *n1, const double *v1, const double *v2, const double *v3,
                                     const double *n2, const double *n3, const DrawStyle *style, int group);
// Appends a record already in normalised device coordinates; 1, 0 when the
// queue is full.
int append_transparent_triangle(const TransparentTriangle *triangle);
int clear_transparent_queue(void);
int get_transparent_queue_count(void);
const TransparentTriangle *get_transparent_queue_entry(int index);

// Builds the tree from the queue (groups 0, 1, 3, 2, 4, in queue order within
// a group); the number of nodes.
int build_transparent_tree(void);
// Node indices of the built tree, farthest first: the drawing order. The
// number written, at most capacity.
int order_transparent_faces(int *out_order, int capacity);
const TransparentNode *get_transparent_node(int index);
// Builds, orders and draws the queue with GL; nothing when it is empty.
int draw_transparent_faces(void);
