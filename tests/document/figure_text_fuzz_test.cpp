// Replays the seed corpus of the figure text fuzz targets and seeded
// mutations of it (3000 by default, to keep the suite short; the environment
// variable FIGURE_TEXT_FUZZ_ROUNDS asks for more): no input may crash, leak,
// or give a figure whose written text does not read back (the sanitizer
// build checks the first two).
#include "tests/support/fuzz_figure_text.h"

#include "core/document/figure_text_reader.h"
#include "core/document/figure_text_writer.h"

#include "support/seeded_mutator.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> load_corpus() { return load_mutation_corpus("tests/data/fuzz/figure_text"); }

int run(const std::string &bytes) {
    return fuzz_figure_text_once(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// The format's own tokens, sprinkled into the mutants.
const std::vector<std::string> kFigureTextTokens = {"(", ")", ";", ",", "\"", "\\", "<", ">", "</de_figure>",
                                             "nan", "1e999", "-1", "2147483647", "k00(", "kat(1,",
                                             "a05=\"", "s01(", "animate(1,", "]]>"};

// The same bytes handed one at a time, as a stream would: the reader cannot
// take them in place.
int read_stream_byte(void *source, char *out) { return read_memory_source_byte(source, out); }

int append_piece(const char *piece, void *text) {
    static_cast<std::string *>(text)->append(piece);
    return 1;
}

// What a read gives: its answer, where it left the input and the figure it
// made, written again.
std::string read_outcome(const std::string &bytes, FigureByteSource source) {
    Figure *figure = create_figure();
    FigureMemorySource memory = {0, (int)bytes.size(), bytes.data()};
    int result = read_figure_text(figure->objects, nullptr, source, &memory);
    std::string outcome = std::to_string(result) + " at " + std::to_string(memory.position) + "\n";
    if (result == 1) write_figure_text(append_piece, &outcome, figure->objects, nullptr);
    free_figure(&figure);
    return outcome;
}

} // namespace

TEST(FigureTextFuzz, TextsInMemoryReadAsTheSameBytesOneByOne) {
    std::map<std::string, std::string> corpus = load_corpus();
    std::vector<std::string> seeds;
    for (const auto &entry : corpus) seeds.push_back(entry.second);
    std::vector<std::string> inputs = seeds;
    for (int round = 0; round < 2000; ++round) {
        SeededMutator mutator = {(uint32_t)round * 2246822519u + 7, &kFigureTextTokens};
        inputs.push_back(mutator.mutate(seeds[(size_t)round % seeds.size()], seeds));
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(read_outcome(inputs[i], read_stream_byte), read_outcome(inputs[i], read_memory_source_byte))
            << inputs[i];
    }
}

// Statements at the edges of the form read where they lie (blanks, empty
// arguments, the most arguments kept inline and one more, long arguments,
// what may follow the closing bracket, quoted commas, brackets and tags,
// escapes and controls in quotes) read as the same bytes one by one.
TEST(FigureTextFuzz, StatementsAtTheEdgesOfThePlainFormReadAsTheSameBytesOneByOne) {
    std::string points;
    for (int id = 1; id <= 20; ++id) points += "create_freepoint(" + std::to_string(id) + "," + std::to_string(id) + ",0);";
    std::string polygon_15 = "create_polygon(30", polygon_16 = "create_polygon(30";
    for (int id = 1; id <= 15; ++id) polygon_15 += "," + std::to_string(id);
    for (int id = 1; id <= 16; ++id) polygon_16 += "," + std::to_string(id);
    polygon_15 += ");";
    polygon_16 += ");";
    const std::string long_number = "0." + std::string(240, '0') + "1";
    const std::vector<std::string> bodies = {
        points + polygon_15,
        points + polygon_16,
        points + "create_segment( 30 , 1 ,2 )  ;",
        points + "  create_segment (30,1,2);\r\n create_segment(31,1,3)\t;",
        points + "create_segment(30,1,2) x;",
        points + "create_segment(30,1,2),;",
        points + "create_segment(30,,2);",
        points + "create_segment();",
        points + "create_segment(30,1,2;",
        points + "create_segment(30,1,(2));",
        points + "create_segment(30,1\n,2);",
        points + "create_freepoint(30,\"1\",2);",
        points + "create_freepoint(30,1\\,2);",
        points + "create_freepoint(30,1<,2);",
        points + "create_freepoint(30," + long_number + ",2);",
        points + "create_freepoint(30," + long_number + "0,2);",
        points + "no_such_keyword(30,1,2);create_segment(31,1,2);",
        points + "create_segment(3,1,2);",
        points + "create_segment(99999,1,2);",
        points + "set_attributes(1,hidden=\"1\");create_segment(30,1,2);",
        points + "set_attributes(1,pencolor=\"0.5,0,(1);<x>,1\" , pensize=\"3\") ;",
        points + "set_attributes(1);set_attributes(2,);set_attributes( 3 , hidden=\"1\");",
        points + "set_attributes(1,comment=\"a\\\"b\");",
        points + "set_attributes(1,comment=\"open);",
        points + "set_attributes(1,comment=\"a\tb\");",
        points + "set_attributes(1,comment=\"a\x01\nb\\\x02\\\"c\r\");",
        points + "set_attributes(1,comment=\"a\"b\"c\");",
        points + "set_links(1,2);set_properties(1,\"x\");create_freenumber(30,2,\"a, (b); <c>\");create_expression(31,\"(a,b)\");",
        "create_freepoint(1,0,0)",
    };
    for (const std::string &body : bodies) {
        const std::string text = "<de_figure version=\"1.0.1.228\" format=\"1.0\">" + body + "</de_figure>";
        SCOPED_TRACE(body);
        EXPECT_EQ(read_outcome(text, read_stream_byte), read_outcome(text, read_memory_source_byte));
    }
}

TEST(FigureTextFuzz, SeedCorpusReadsAsExpected) {
    const std::map<std::string, int> expected = {
        {"every_kind_document.txt", 1}, {"every_kind_clipboard.txt", 1}, {"every_kind_with_view.txt", 1},
        {"document_wrapped.txt", 1},    {"short_keywords.txt", 1},       {"damaged.txt", 0},
        {"empty_net.txt", 0},           {"bad_end_tag_macro.txt", 0},    {"control_bytes_in_quotes.txt", 1},
        {"macro_count_near_int_max.txt", 0}, {"slider_end_and_still_animation.txt", 1},
        {"doubled_statements.txt", 1},
    };
    std::map<std::string, std::string> corpus = load_corpus();
    ASSERT_EQ(expected.size(), corpus.size());
    for (const auto &entry : corpus) {
        SCOPED_TRACE(entry.first);
        ASSERT_EQ(1u, expected.count(entry.first));
        EXPECT_EQ(expected.at(entry.first), run(entry.second));
    }
}

TEST(FigureTextFuzz, SeededMutationsNeverBreakTheReaders) {
    std::map<std::string, std::string> corpus = load_corpus();
    std::vector<std::string> seeds;
    for (const auto &entry : corpus) seeds.push_back(entry.second);
    ASSERT_FALSE(seeds.empty());
    const int rounds = getenv("FIGURE_TEXT_FUZZ_ROUNDS") ? atoi(getenv("FIGURE_TEXT_FUZZ_ROUNDS")) : 3000;
    int read = 0;
    for (int round = 0; round < rounds; ++round) {
        SeededMutator mutator = {(uint32_t)round * 2654435761u + 1, &kFigureTextTokens};
        std::string input = mutator.mutate(seeds[(size_t)round % seeds.size()], seeds);
        SCOPED_TRACE(round);
        int result = run(input);
        ASSERT_NE(-1, result) << input;
        read += result;
        size_t view = input.find("<cg_view");
        std::string view_text = view == std::string::npos ? input : input.substr(view);
        fuzz_view_text_once(reinterpret_cast<const uint8_t *>(view_text.data()), view_text.size());
    }
    // The mutations stay close enough to the seeds that some still read.
    EXPECT_GT(read, rounds / 20);
}
