// The document file's keyword table (see document_keywords.h), authored in id
// order: found by id through a binary search of the table, by name through a
// binary search of an index sorted by name, built once into a constant.
#include "core/document/document_keywords.h"

#include "core/base/c_locale_numbers.h"

#include <stdlib.h>
#include <string.h>

// Maps the document file's keyword ids to names, and names back to ids. The table must stay in
// ascending id order, because get_document_keyword binary-searches it by id. Ids may skip numbers:
// 19 and 21 have no row, so they give null. Names are looked up in a second copy of the table,
// sorted on first use by a case-insensitive comparison, so name lookups ignore case and give 0 for
// an unknown name.
static const DocumentKeyword g_keywords[DOCUMENT_KEYWORD_COUNT] = {
    {1, "value"},          {2, "name"},           {3, "id"},                  {4, "size"},
    {5, "color"},          {6, "background"},     {7, "vuv_data"},            {8, "cps_document"},
    {9, "de_figure"},      {10, "cg_view"},       {11, "cps_document_structure"}, {12, "layout"},
    {13, "layerlist"},     {14, "pagelist"},      {15, "cps_settings"},       {16, "cps_toolbar"},
    {17, "cps_medialist"}, {18, "cps_document_copy"}, {20, "layer"},          {22, "page"},
    {23, "layers"},        {24, "calculator"},    {25, "style_palette"},      {26, "action"},
    {27, "azimuth"},       {28, "elevation"},     {29, "grid"},               {30, "visible"},
    {31, "magnetic"},      {32, "shape"},         {33, "appearance"},         {34, "sheet"},
    {35, "cps_properties"}, {36, "title"},        {37, "description"},        {38, "keywords"},
    {39, "score"},         {40, "elapsed_time"},  {41, "tooltips"},           {42, "undoredo"},
    {43, "pagesbrowser"},  {44, "blocks"},        {45, "displaytooltips"},    {46, "displaybevelblocks"},
    {47, "animated"},      {48, "locked"},        {49, "attributes"},         {50, "pencolor"},
    {51, "pensize"},       {52, "filled"},        {53, "fillcolor"},          {54, "pointshape"},
    {55, "fontface"},      {56, "fontsize"},      {57, "toolset"},            {58, "tool"},
    {59, "image"},         {60, "model3d"},       {61, "scene"},              {62, "background_image"},
    {63, "md5"},
};


int compare_document_keywords(const DocumentKeyword *a, const DocumentKeyword *b) {
    // A missing row or name gives 1, so it never compares equal to anything during a sort or
    // search.
    if (!a || !b || !a->name || !b->name) return 1;
    return compare_c_locale_no_case(a->name, b->name);
}

static int compare_rows(const void *a, const void *b) {
    return compare_document_keywords(static_cast<const DocumentKeyword *>(a), static_cast<const DocumentKeyword *>(b));
}

const char *get_document_keyword(int id) {
    int low = 0, high = DOCUMENT_KEYWORD_COUNT - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (g_keywords[middle].id == id) return g_keywords[middle].name;
        if (g_keywords[middle].id < id) low = middle + 1;
        else high = middle - 1;
    }
    // Reached for ids without a row, such as 19 or 21, and for ids outside 1..63.
    return nullptr;
}

// The rows in name order, sorted once.
struct KeywordsByName {
    DocumentKeyword rows[DOCUMENT_KEYWORD_COUNT];
};

static const KeywordsByName &keywords_by_name() {
    // Initialised once, on the first call, even when several threads reach it together. The table
    // is copied and then sorted with the same comparison that bsearch uses, so the order of the
    // index and the order the search expects agree.
    static const KeywordsByName index = [] {
        KeywordsByName built;
        memcpy(built.rows, g_keywords, sizeof g_keywords);
        qsort(built.rows, DOCUMENT_KEYWORD_COUNT, sizeof *built.rows, compare_rows);
        return built;
    }();
    return index;
}

int find_document_keyword(const char *name) {
    if (!name) return 0;
    // compare_rows reads only the name, so the key's id is just 0.
    const DocumentKeyword key = {0, name};
    const DocumentKeyword *rows = keywords_by_name().rows;
    const DocumentKeyword *row = static_cast<const DocumentKeyword *>(
        bsearch(&key, rows, DOCUMENT_KEYWORD_COUNT, sizeof *rows, compare_rows));
    // For example, "Layer" and "layer" both give 20, because the comparison ignores case.
    return row ? row->id : 0;
}

// Case-sensitive, unlike the keyword lookup. A null on either side gives 0, so two nulls are not
// equal.
int strings_equal(const char *a, const char *b) { return a && b && strcmp(a, b) == 0 ? 1 : 0; }
