// The document file's keyword table (see document_keywords.h): found by id
// through a scan with a one-row cache, by name through a binary search of the
// table sorted once on first use.
#include "core/document/document_keywords.h"

#include <stdlib.h>
#include <string.h>

static DocumentKeyword g_keywords[DOCUMENT_KEYWORD_COUNT] = {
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

static int g_keywords_sorted;
static const DocumentKeyword *g_last_found;

// ASCII case folding: keywords are ASCII, and the host's locale must not
// change how a file reads.
static int fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

static int compare_names(const char *a, const char *b) {
    for (;; ++a, ++b) {
        const int difference = fold((unsigned char)*a) - fold((unsigned char)*b);
        if (difference != 0 || !*a) return difference;
    }
}

int compare_document_keywords(const DocumentKeyword *a, const DocumentKeyword *b) {
    if (!a || !b || !a->name || !b->name) return 1;
    return compare_names(a->name, b->name);
}

static int compare_rows(const void *a, const void *b) {
    return compare_document_keywords(static_cast<const DocumentKeyword *>(a), static_cast<const DocumentKeyword *>(b));
}

const char *get_document_keyword(int id) {
    if (g_last_found && g_last_found->id == id) return g_last_found->name;
    for (const DocumentKeyword &row : g_keywords)
        if (row.id == id) {
            g_last_found = &row;
            return row.name;
        }
    return nullptr;
}

int find_document_keyword(const char *name) {
    if (!name) return 0;
    if (!g_keywords_sorted) {
        // Sorting moves rows under the cache of the id lookup.
        g_last_found = nullptr;
        qsort(g_keywords, DOCUMENT_KEYWORD_COUNT, sizeof *g_keywords, compare_rows);
        g_keywords_sorted = 1;
    }
    const DocumentKeyword key = {0, name};
    const DocumentKeyword *row = static_cast<const DocumentKeyword *>(
        bsearch(&key, g_keywords, DOCUMENT_KEYWORD_COUNT, sizeof *g_keywords, compare_rows));
    return row ? row->id : 0;
}

int strings_equal(const char *a, const char *b) { return a && b && strcmp(a, b) == 0 ? 1 : 0; }
