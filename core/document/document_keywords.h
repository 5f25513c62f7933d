// The keyword table of the document file: the names of its tags and
// attributes by id (1..63, without 19 and 21). Writers name tags by id, the
// reader maps names back. Names are sorted and searched without regard to
// case, with one comparison for both.
#pragma once

struct DocumentKeyword {
    int id;
    const char *name;
};

enum { DOCUMENT_KEYWORD_COUNT = 61 };

// The name of an id; none for an unknown id.
const char *get_document_keyword(int id);
// The id of a name (any case); 0 for none or an unknown name.
int find_document_keyword(const char *name);
// The names of two rows compared without regard to case (<0, 0, >0); 1 when
// either row or name is missing.
int compare_document_keywords(const DocumentKeyword *a, const DocumentKeyword *b);
// 1 when both texts exist and are equal byte for byte.
int strings_equal(const char *a, const char *b);
