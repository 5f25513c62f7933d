// The net text: the written form, round trips, every kind of damaged text
// refused without leaving a graph, memory running out while reading, and
// random damage to good and bad texts.
#include "core/geometry/net_text.h"
#include "core/geometry/nets.h"
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/object_accessors.h"

#include "support/net_fixtures.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The graph is written to a string. A null text, as from a graph with no faces, becomes an empty
// string, and the buffer is released here.
std::string graph_text(const NetGraph *graph) {
    char *text = nullptr;
    EXPECT_EQ(1, write_net_graph_text(graph, &text));
    std::string result = text ? text : "";
    release_core_text(text);
    return result;
}

// Two squares side by side and a triangle on top of the first.
const char *kThreeFaces =
    "node(1,4,(0,0),(1,0),(1,1),(0,1));"
    "node(2,4,(1,0),(2,0),(2,1),(1,1));link(2,1,0.5,(1,0),(1,1));"
    "node(3,3,(0,1),(1,1),(0.5,2));link(3,1,-1.25,(1,1),(0,1));";

// NetFixture supplies the list and the helpers polygon and cube_net.
class NetTextTest : public NetFixture {};

TEST_F(NetTextTest, WriterGivesOneStatementPerFaceAndLink) {
    FigureObject *net = create_net(list);
    // The output starts as a non-null pointer that nothing owns, so a null afterwards shows it was
    // cleared on failure. It is never dereferenced.
    char *text = reinterpret_cast<char *>(1);
    EXPECT_EQ(0, write_net_text(net, &text)) << "a net without graph";
    EXPECT_EQ(nullptr, text);
    int id = 0;
    ASSERT_EQ(1, add_net_face(&id, polygon({{0, 0}, {2, 0}, {0, 1.5}}), net));
    ASSERT_EQ(1, write_net_text(net, &text));
    // A face statement holds the id, the vertex count and then the points in order.
    EXPECT_STREQ("node(1,3,(0,0),(2,0),(0,1.5));", text);
    release_core_text(text);

    NetGraph empty = {0, nullptr, nullptr, nullptr};
    text = reinterpret_cast<char *>(1);
    // A graph with no faces is written successfully, with a null text.
    EXPECT_EQ(1, write_net_graph_text(&empty, &text));
    EXPECT_EQ(nullptr, text);

    // The second face is added as a child of face 1 and becomes faces[1]. Its parent hinge is the
    // target of the spoiling below.
    ASSERT_EQ(1, add_net_face(&id, polygon({{2, 0}, {2, 1.5}, {0, 1.5}}), net));
    NetGraph *graph = *get_net_data(net);
    NetFace *child = graph->faces[1];
    // Faults the writer refuses rather than write what cannot be read back.
    struct Case {
        const char *name;
        // Each case spoils one field, expects the write to be refused with the text cleared, and
        // then mends the field. The assert after mending checks the net is writable again before
        // the next case.
        void (*spoil)(NetFace *child);
        void (*mend)(NetFace *child);
    } cases[] = {
        {"face id 0", [](NetFace *f) { f->id = 0; }, [](NetFace *f) { f->id = 2; }},
        {"parent id 0", [](NetFace *f) { f->parent_hinge->parent->id = 0; },
         [](NetFace *f) { f->parent_hinge->parent->id = 1; }},
        {"two vertices", [](NetFace *f) { f->outline.vertex_count = 2; },
         [](NetFace *f) { f->outline.vertex_count = 3; }},
        {"hinge of another face", [](NetFace *f) { f->parent_hinge->child = f->parent_hinge->parent; },
         [](NetFace *f) { f->parent_hinge->child = f; }},
        {"angle not finite", [](NetFace *f) { f->parent_hinge->angle = NAN; },
         [](NetFace *f) { f->parent_hinge->angle = 0.5; }},
        {"vertex not finite", [](NetFace *f) { f->outline.vertices[1].y = INFINITY; },
         [](NetFace *f) { f->outline.vertices[1].y = 1.5; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(child);
        text = reinterpret_cast<char *>(1);
        EXPECT_EQ(0, write_net_text(net, &text));
        EXPECT_EQ(nullptr, text);
        c.mend(child);
        ASSERT_EQ(1, write_net_text(net, &text));
        release_core_text(text);
    }
}

TEST_F(NetTextTest, WrittenTextReadsBackToTheSameNet) {
    FigureObject *net = cube_net(1.5707963267948966);
    NetGraph *source = *get_net_data(net);
    // Angles and coordinates across the number formats.
    store_net_hinge_angle(-2.718281828459045, net, 2);
    store_net_hinge_angle(1e-7, net, 3);
    store_net_hinge_angle(123.456789, net, 4);
    Point2D shift = {-1234.5678, 0.000003};
    ASSERT_EQ(1, move_net(&shift, net));
    std::string text = graph_text(source);

    NetGraph *copy = nullptr;
    ASSERT_EQ(1, read_net_text(&copy, text.c_str()));
    ASSERT_EQ(1, check_net_graph_tree(copy));
    ASSERT_EQ(source->face_count, copy->face_count);
    for (int i = 0; i < source->face_count; ++i) {
        const NetFace *a = source->faces[i], *b = copy->faces[i];
        EXPECT_EQ(a->id, b->id);
        ASSERT_EQ(a->outline.vertex_count, b->outline.vertex_count);
        for (int v = 0; v < a->outline.vertex_count; ++v) {
            EXPECT_NEAR(a->outline.vertices[v].x, b->outline.vertices[v].x, 1e-12);
            EXPECT_NEAR(a->outline.vertices[v].y, b->outline.vertices[v].y, 1e-15);
        }
        ASSERT_EQ(a->parent_hinge != nullptr, b->parent_hinge != nullptr);
        if (!a->parent_hinge) continue;
        EXPECT_EQ(a->parent_hinge->parent->id, b->parent_hinge->parent->id);
        // The angle tolerance is relative for angles above 1 in size, and absolute for smaller
        // ones.
        EXPECT_NEAR(a->parent_hinge->angle, b->parent_hinge->angle, 1e-14 * fmax(1, fabs(a->parent_hinge->angle)));
        EXPECT_NEAR(a->parent_hinge->axis_end.x, b->parent_hinge->axis_end.x, 1e-12);
        EXPECT_EQ(a->child_count, b->child_count);
    }
    // Writing the copy gives the identical text, so the writer's output is stable when it is read
    // and written again.
    EXPECT_EQ(text, graph_text(copy));
    free_net_graph(&copy);

    // Layout between the pieces is free; the root need not come first.
    const char *spaced =
        " node ( 2 , 3 ,\n( 1 , 0 ) ,( 1,1 ),(2,0.5) );\r\n"
        "link( 2 ,1 , 0.25 , (1,0) , (1,1) ) ;"
        "node(1,3,(0,0),(1,0),(1,1));";
    // This text fails only because of the space in ") ;" in its link statement. Spaces, tabs and
    // line ends elsewhere are accepted, as the next text shows.
    EXPECT_EQ(0, read_net_text(&copy, spaced)) << "a statement ends at \");\" only";
    EXPECT_EQ(nullptr, copy);
    const char *tidy =
        " node ( 2 , 3 ,\n( 1 , 0 ) ,( 1,1 ),(2,0.5) );\r\n"
        "link( 2 ,1 , +2.5E-001 , (1,0) , (1,1) );"
        "node(1,3,(0,0),(1,0),(1,1));";
    ASSERT_EQ(1, read_net_text(&copy, tidy));
    ASSERT_EQ(2, copy->face_count);
    // Faces keep the order of the text, and face 1 is the root even though it comes second.
    EXPECT_EQ(0.25, copy->faces[0]->parent_hinge->angle);
    EXPECT_EQ(copy->faces[1], find_net_root(copy));
    // A face read from text has its convexity computed.
    EXPECT_EQ(1, copy->faces[0]->outline.convex);
    free_net_graph(&copy);

    // No statement at all: no graph, and success.
    ASSERT_EQ(1, read_net_text(&copy, ""));
    EXPECT_EQ(nullptr, copy);
}

// Each text is read twice: once into a null holder and once into a holder with a zeroed, empty
// graph. The holder must be null afterwards in both cases.
TEST_F(NetTextTest, DamagedTextsAreRefusedWithoutAGraph) {
    struct Case {
        const char *name;
        const char *text;
    } cases[] = {
        {"cycle beside the root",
         "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));node(3,3,(0,1),(1,1),(0,2));"
         "link(2,3,0,(1,0),(1,1));link(3,2,0,(0,1),(1,1));"},
        {"duplicate ids",
         "node(1,3,(0,0),(1,0),(0,1));node(1,3,(1,0),(2,0),(1,1));link(1,1,0,(1,0),(0,1));"},
        {"duplicate ids with a proper link",
         "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));node(2,3,(5,0),(6,0),(5,1));"
         "link(2,1,0,(1,0),(0,1));link(2,1,0,(1,0),(0,1));"},
        {"two parents",
         "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));node(3,3,(0,1),(1,1),(0,2));"
         "link(3,1,0,(0,1),(1,1));link(3,2,0,(1,0),(1,1));"},
        {"link to itself", "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));link(2,2,0,(1,0),(0,1));"},
        {"missing face", "node(1,3,(0,0),(1,0),(0,1));link(2,1,0,(1,0),(0,1));"},
        {"missing link", "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));"},
        {"links only", "link(2,1,0,(1,0),(0,1));"},
        {"id 0", "node(0,3,(0,0),(1,0),(0,1));"},
        {"negative id", "node(-4,3,(0,0),(1,0),(0,1));"},
        {"id beyond int", "node(2147483648,3,(0,0),(1,0),(0,1));"},
        {"two vertices", "node(1,2,(0,0),(1,0));"},
        {"more vertices than points", "node(1,4,(0,0),(1,0),(0,1));"},
        {"vertex count near INT_MAX", "node(1,2147483647,(0,0),(1,0),(0,1));"},
        {"vertex count beyond int", "node(1,99999999999999999999,(0,0),(1,0),(0,1));"},
        {"points beyond the statement", "node(1,4,(0,0),(1,0),(0,1));(1,1)node(2,3,(5,5),(6,5),(5,6));"},
        {"fewer vertices than points", "node(1,3,(0,0),(1,0),(0,1),(1,1));"},
        {"nan", "node(1,3,(0,0),(nan,0),(0,1));"},
        {"inf", "node(1,3,(0,0),(inf,0),(0,1));"},
        {"overflow", "node(1,3,(0,0),(1e999,0),(0,1));"},
        {"hexadecimal", "node(1,3,(0,0),(0x1p3,0),(0,1));"},
        {"exponent without digits", "node(1,3,(0,0),(1e,0),(0,1));"},
        {"bare point", "node(1,3,(0,0),(.,0),(0,1));"},
        {"nan angle", "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));link(2,1,nan,(1,0),(0,1));"},
        {"overflowing angle",
         "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));link(2,1,-1e400,(1,0),(0,1));"},
        {"decimal comma", "node(1,3,(0,0),(1,5,0),(0,1));"},
        {"decimal comma in the angle",
         "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));link(2,1,0,5,(1,0),(0,1));"},
        {"cut in a number", "node(1,3,(0,0),(1,0),(0,1.5"},
        {"cut before the end", "node(1,3,(0,0),(1,0),(0,1)"},
        {"cut in a link", "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));link(2,1,0.5,(1,0),"},
        {"cut after a keyword", "node(1,3,(0,0),(1,0),(0,1));node"},
        {"keyword without statement", "node(1,3,(0,0),(1,0),(0,1));nodes"},
        {"junk inside", "node(1,3,(0,0),(1,0)x,(0,1));"},
        {"missing comma", "node(1,3,(0,0)(1,0),(0,1));"},
    };
    // Case texts cover tree faults, bad ids and counts, counts that disagree with the points,
    // non-finite or unusual number forms, texts cut short, and stray characters.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetGraph *graph = nullptr;
        EXPECT_EQ(0, read_net_text(&graph, c.text));
        EXPECT_EQ(nullptr, graph);
        // An empty graph in the holder goes too.
        graph = static_cast<NetGraph *>(alloc_zeroed_block(sizeof(NetGraph)));
        EXPECT_EQ(0, read_net_text(&graph, c.text));
        EXPECT_EQ(nullptr, graph);
    }
    // A number longer than any the writer makes is refused before it is
    // converted; so is a long run of digits anywhere.
    std::string digits(200, '1');
    for (const std::string &text :
         {"node(1,3,(0,0),(1." + digits + ",0),(0,1));", "node(" + digits + ",3,(0,0),(1,0),(0,1));"}) {
        NetGraph *graph = nullptr;
        EXPECT_EQ(0, read_net_text(&graph, text.c_str()));
        EXPECT_EQ(nullptr, graph);
    }
    // A net that has faces is never read over.
    NetGraph *graph = nullptr;
    ASSERT_EQ(1, read_net_text(&graph, kThreeFaces));
    EXPECT_EQ(0, read_net_text(&graph, "node(1,3,(0,0),(1,0),(0,1));"));
    EXPECT_EQ(kThreeFaces, graph_text(graph));
    free_net_graph(&graph);
}

TEST_F(NetTextTest, MemoryRunningOutWhileReadingLeavesNoGraph) {
    // The injected allocation failure comes after 0, 1, 2 and so on successful allocations. Every
    // failing read must leave the holder null. The loop ends at the first count that lets the read
    // complete, and 200 bounds it.
    for (long successes = 0;; ++successes) {
        ASSERT_LT(successes, 200);
        NetGraph *graph = nullptr;
        set_allocation_failure_countdown(successes);
        int result = read_net_text(&graph, kThreeFaces);
        // The countdown is reset to -1 right after the read, so graph_text and the freeing run
        // without injected failures.
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            EXPECT_EQ(kThreeFaces, graph_text(graph));
            free_net_graph(&graph);
            break;
        }
        EXPECT_EQ(nullptr, graph) << "after " << successes << " allocations";
    }
}

// Random damage to good and bad texts: whatever is accepted is a sound tree
// that writes, reads back and folds; nothing crashes, leaks or reads out of
// bounds (run under the sanitizers).
TEST_F(NetTextTest, RandomlyDamagedTextsAreReadSafely) {
    // The corpus mixes good texts with texts known to be refused: a cycle, a huge vertex count,
    // and an overflowing number with a NaN angle.
    const std::vector<std::string> corpus = {
        kThreeFaces,
        "node(1,3,(0,0),(2,0),(0,1.5));",
        "node(1,4,(0,0),(1,0),(1,1),(0,1));node(2,4,(1,0),(2,0),(2,1),(1,1));"
        "link(2,1,1.5707963267948966,(1,0),(1,1));node(3,4,(2,0),(3,0),(3,1),(2,1));"
        "link(3,2,1.5E+002,(2,0),(2,1));",
        "node(1,3,(0,0),(1,0),(0,1));node(2,3,(1,0),(2,0),(1,1));node(3,3,(0,1),(1,1),(0,2));"
        "link(2,3,0,(1,0),(1,1));link(3,2,0,(0,1),(1,1));",
        "node(1,2147483647,(0,0),(1,0),(0,1));",
        "node(1,3,(0,0),(1e999,0),(0,1));link(1,1,nan,(0,0),(0,0));",
    };
    // Edits draw only on characters of the grammar, so damaged texts stay close to the syntax and
    // reach deeper into the reader.
    const std::string alphabet = "nodelink(),;0123456789.-+eE \n";
    // The fixed seed makes every run repeat the same damage.
    std::mt19937 random(20240611);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = corpus[random() % corpus.size()];
        // There are one to four edits per text. Each one replaces a character, inserts one, erases
        // up to 8, duplicates a piece of up to 23 characters taken from anywhere, or truncates the
        // text.
        int edits = 1 + (int)(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = text.empty() ? 0 : random() % text.size();
            switch (random() % 5) {
            case 0: if (!text.empty()) text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            case 2: if (!text.empty()) text.erase(at, 1 + random() % 8); break;
            case 3: text.insert(at, text.substr(random() % (text.size() + 1), random() % 24)); break;
            default: text.resize(at); break;
            }
        }
        NetGraph *graph = nullptr;
        if (read_net_text(&graph, text.c_str()) != 1) {
            ASSERT_EQ(nullptr, graph) << text;
            continue;
        }
        // A successful read can give no graph, for example when the damage leaves no statement.
        if (!graph) continue;
        ++accepted;
        ASSERT_EQ(1, check_net_graph_tree(graph)) << text;
        // An accepted graph must pass the tree check, fold, write and read back.
        fold_net_subtree(find_net_root(graph));
        char *written = nullptr;
        ASSERT_EQ(1, write_net_graph_text(graph, &written)) << text;
        NetGraph *again = nullptr;
        EXPECT_EQ(1, read_net_text(&again, written)) << written;
        release_core_text(written);
        free_net_graph(&again);
        free_net_graph(&graph);
    }
    // Without enough accepted texts the checks on success would be barely exercised.
    EXPECT_GT(accepted, 100) << "the damage should leave some texts readable";
}

}  // namespace

namespace {

// Faces read from a text keep their vertex order and may be non-convex; a
// face that cannot be placed stays unfolded without undoing the rest.
TEST_F(NetTextTest, FacesFromTextAreMeasuredAndFoldedAsTheyAre) {
    FigureObject *net = create_net(list);
    // The L has area 3 and each triangle 0.5, for a total of 4.5. Face 3 hangs on an axis of zero
    // length, and face 4 hangs on face 3.
    const char *text =
        "node(1,6,(0,0),(2,0),(2,1),(1,1),(1,2),(0,2));"                       // an L: area 3
        "node(2,3,(2,0),(3,0),(2,1));link(2,1,0.5,(2,0),(2,1));"
        "node(3,3,(0,2),(1,2),(0.5,3));link(3,1,0.5,(1,2),(1,2));"              // axis of zero length
        "node(4,3,(0,3),(1,3),(0.5,4));link(4,3,0.5,(0,3),(1,3));";
    // The text is read straight into the net's graph slot.
    ASSERT_EQ(1, read_net_text(get_net_data(net), text));
    NetGraph *graph = *get_net_data(net);
    EXPECT_EQ(0, graph->faces[0]->outline.convex);
    EXPECT_EQ(1, graph->faces[1]->outline.convex);
    double area = 0;
    // The area counts every face, including those that cannot be folded.
    ASSERT_EQ(1, compute_net_area(net, &area));
    EXPECT_NEAR(3 + 0.5 + 0.5 + 0.5, area, 1e-12);
    // The net stays defined even though part of it cannot be placed.
    ASSERT_EQ(1, is_object_defined(net));
    struct Case {
        int id;
        int folded;
    } cases[] = {{1, 1}, {2, 1}, {3, 0}, {4, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        Point3D normal, *vertices = nullptr;
        int count = 0, convex = 0;
        EXPECT_EQ(c.folded, read_net_face(net, &normal, c.id, &count, &vertices, &convex));
        // A folded face gives its own vertices: 6 for the L and 3 for the triangle. Face 3 cannot
        // be placed and neither can its child, face 4, while faces 1 and 2 still fold.
        EXPECT_EQ(c.folded ? 3 + 3 * (c.id == 1) : 0, count);
        release_block(vertices);
    }
    Point3D start = {1.5, 1.5, 5}, end = {1.5, 1.5, -5}, hit;
    PickPart part;
    double t = 0;
    // The point (1.5,1.5) lies in the L's bounding box but outside the L itself, so the pick
    // follows the non-convex outline.
    EXPECT_EQ(0, ray_pick_net(net, &hit, &start, &end, &t, &part)) << "the notch of the L";
}

}  // namespace
