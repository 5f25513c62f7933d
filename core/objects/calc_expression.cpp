// Parsing of calculator expressions into trees, their evaluation, and the
// variable and random-value lists (see calc_expression.h). A text is split at
// its operator of lowest precedence, recursively; tables made in one pass over
// a private copy of the text answer each split without rescanning its span.
#include "core/objects/calc_expression.h"

#include "core/base/c_locale_numbers.h"
#include "core/base/figure_numbers.h"
#include "core/base/core_memory.h"

#include <math.h>
#include <string.h>

// Table names carry their length, as operands are compared as byte spans.
#define NAME(text) text, (int)sizeof(text) - 1

struct CalcConstantRow {
    const char *name;
    int length;
    double value;
    int unit_class;
};

static const CalcConstantRow CALC_CONSTANT_TABLE[] = {
    {NAME("pi"), 3.141592653589793, UNIT_CLASS_LENGTH_TIME},
    {NAME("PI"), 3.141592653589793, UNIT_CLASS_LENGTH_TIME},
    {NAME("Pi"), 3.141592653589793, UNIT_CLASS_LENGTH_TIME},
    {NAME("true"), 1, UNIT_CLASS_BOOLEAN},
    {NAME("TRUE"), 1, UNIT_CLASS_BOOLEAN},
    {NAME("True"), 1, UNIT_CLASS_BOOLEAN},
    {NAME("false"), 0, UNIT_CLASS_BOOLEAN},
    {NAME("FALSE"), 0, UNIT_CLASS_BOOLEAN},
    {NAME("False"), 0, UNIT_CLASS_BOOLEAN},
    {nullptr, 0, 0, 0},
};

enum { UNIT_CM = 1, UNIT_CM2 = 2, UNIT_CM3 = 3, UNIT_DEGREE = 4, UNIT_RADIAN = 5 };

// In this order: a row wins when its name ends the operand, so the two-byte
// UTF-8 forms come before their one-byte (Latin-1) tails.
struct CalcUnitRow {
    const char *name;
    int length;
    int code;
};

static const CalcUnitRow CALC_UNIT_TABLE[] = {
    {NAME("cm"), UNIT_CM},
    {NAME("cm2"), UNIT_CM2},     {NAME("cm\xC2\xB2"), UNIT_CM2}, {NAME("cm\xB2"), UNIT_CM2},
    {NAME("cm3"), UNIT_CM3},     {NAME("cm\xC2\xB3"), UNIT_CM3}, {NAME("cm\xB3"), UNIT_CM3},
    {NAME("deg"), UNIT_DEGREE},  {NAME("\xC2\xB0"), UNIT_DEGREE}, {NAME("\xB0"), UNIT_DEGREE},
    {NAME("rad"), UNIT_RADIAN},  {NAME("rd"), UNIT_RADIAN},
    {nullptr, 0, 0},
};

#undef NAME

static void clear_value(NumberValue *v) { memset(v, 0, sizeof *v); }

static void set_indeterminate(NumberValue *v) {
    clear_value(v);
    v->state = NUMBER_INDETERMINATE;
}

static bool is_blank(char c) { return (unsigned char)c <= 0x20; }
static bool is_digit(char c) { return c >= '0' && c <= '9'; }
static bool is_sign(char c) { return c == '+' || c == '-'; }
static bool is_product(char c) { return c == '*' || c == '/' || c == '#'; }
static bool is_operator(char c) { return is_sign(c) || is_product(c) || c == '^'; }
static bool is_decimal_point(char c) { return c == '.' || c == ','; }

// Arrays grow by doubling: room for count rounded up to a power of two, so
// they must grow when count is 0 or a power of two.
static bool is_full(int count) { return (count & (count - 1)) == 0; }

// ---------------------------------------------------------------------------
// Parse state: the private copy of the text and its tables. A group is the
// text inside one pair of parentheses (or the whole text), without the groups
// nested in it.

struct ParseState {
    char *text;          // NUL-terminated; a byte changes only while one read lasts
    int length;
    int *close;          // per "(": its ")", or -1 when never closed
    int *last_sum;       // per byte: the last binary + or - of its group up to it, or -1
    int *last_product;   // the same for *, / and #
    int *last_power;     // the same for ^
    int *name_slots;     // variable index + 1 by hash of the name; 0 free
    unsigned name_mask;
    CalcExpression *expression;
    int error;
    int error_position;
};

static CalcNode *fail(ParseState *s, int code, int position) {
    if (!s->error) {
        s->error = code;
        s->error_position = position;
    }
    return nullptr;
}

static unsigned power_of_two_above(unsigned n) {
    unsigned p = 1;
    while (p < n) p <<= 1;
    return p;
}

// A + or - that is a binary operator wherever its span does not start at it:
// not the sign of an exponent (2e-3), and not after another operator.
static bool is_binary_sign(const char *text, int i, char previous_nonblank) {
    if (i >= 2 && (text[i - 1] == 'e' || text[i - 1] == 'E') &&
        (is_digit(text[i - 2]) || is_decimal_point(text[i - 2])))
        return false;
    return !is_operator(previous_nonblank);
}

// One pass: matches parentheses (refusing nesting beyond CALC_MAX_DEPTH) and
// records for every byte the last operator of each class in its group.
static int prepare_tables(ParseState *s) {
    int open[CALC_MAX_DEPTH + 1];
    int sum[CALC_MAX_DEPTH + 1], product[CALC_MAX_DEPTH + 1], power[CALC_MAX_DEPTH + 1];
    int depth = 0;
    sum[0] = product[0] = power[0] = -1;
    char previous = '\0';
    const char *text = s->text;
    for (int i = 0; i < s->length; ++i) {
        char c = text[i];
        s->close[i] = -1;
        if (c == '(') {
            if (depth == CALC_MAX_DEPTH) {
                fail(s, CALC_ERROR_TOO_COMPLEX, i);
                return 0;
            }
        } else if (c == ')') {
            if (depth > 0) s->close[open[depth--]] = i;
        } else if (is_sign(c)) {
            if (is_binary_sign(text, i, previous)) sum[depth] = i;
        } else if (is_product(c)) {
            product[depth] = i;
        } else if (c == '^') {
            power[depth] = i;
        }
        s->last_sum[i] = sum[depth];
        s->last_product[i] = product[depth];
        s->last_power[i] = power[depth];
        if (c == '(') {
            open[++depth] = i;
            sum[depth] = product[depth] = power[depth] = -1;
        }
        if (!is_blank(c)) previous = c;
    }
    return 1;
}

// Drops blanks at both ends, then a pair of parentheses around the whole span
// while its "(" stays open up to the span's last byte, and repeats.
static void trim_span(const ParseState *s, int *begin, int *end) {
    int a = *begin, b = *end;
    for (;;) {
        while (a < b && is_blank(s->text[a])) ++a;
        while (b > a && is_blank(s->text[b - 1])) --b;
        if (b - a >= 2 && s->text[a] == '(' && s->text[b - 1] == ')' &&
            (s->close[a] < 0 || s->close[a] >= b - 1)) {
            ++a;
            --b;
            continue;
        }
        break;
    }
    *begin = a;
    *end = b;
}

// The whole (trimmed) text, scanned once as the split rule scans a span, for
// the errors that an unbalanced text gives; afterwards every span the splits
// make is balanced, which the table lookups of split_span rely on.
static int check_balance(ParseState *s, int a, int b) {
    int depth = 0, last_open = -1;
    for (int i = a; i < b; ++i) {
        char c = s->text[i];
        if (c == '(') {
            ++depth;
            last_open = i;
        } else if (c == ')') {
            if (--depth < 0) return fail(s, CALC_ERROR_UNOPENED, i), 0;
        } else if (depth == 0 && i == a) {
            if (is_product(c)) return fail(s, CALC_ERROR_PRODUCT_AT_START, i), 0;
            if (c == '^') return fail(s, CALC_ERROR_POWER_AT_START, i), 0;
        } else if (depth == 0 && i == b - 1) {
            if (is_product(c)) return fail(s, CALC_ERROR_PRODUCT_AT_END, i), 0;
            if (is_sign(c)) return fail(s, CALC_ERROR_SIGN_AT_END, i), 0;
            if (c == '^') return fail(s, CALC_ERROR_POWER_AT_END, i), 0;
        }
    }
    if (depth > 0) return fail(s, CALC_ERROR_UNCLOSED, last_open), 0;
    return 1;
}

enum SplitKind { SPLIT_BINARY, SPLIT_SIGN, SPLIT_CALL, SPLIT_OPERAND };

// The node a balanced, trimmed, non-empty span [a, b) makes: the last binary
// + or - of its group, else the last *, / or #, else the last ^ (so all group
// from the left); else a leading sign; else a call at the first "("; else an
// operand. *at is the operator or the "(".
static int split_span(ParseState *s, int a, int b, int *at) {
    const char *text = s->text;
    char first = text[a], last = text[b - 1];
    if (is_product(first)) return fail(s, CALC_ERROR_PRODUCT_AT_START, a), -1;
    if (first == '^') return fail(s, CALC_ERROR_POWER_AT_START, a), -1;
    if (b - 1 > a) {
        if (is_product(last)) return fail(s, CALC_ERROR_PRODUCT_AT_END, b - 1), -1;
        if (is_sign(last)) return fail(s, CALC_ERROR_SIGN_AT_END, b - 1), -1;
        if (last == '^') return fail(s, CALC_ERROR_POWER_AT_END, b - 1), -1;
    }
    // The tables hold operators of the span's group; one at a is its sign.
    const int *classes[3] = {s->last_sum, s->last_product, s->last_power};
    for (const int *last_of_class : classes) {
        if (last_of_class[b - 1] > a) {
            *at = last_of_class[b - 1];
            return SPLIT_BINARY;
        }
    }
    if (is_sign(first)) return SPLIT_SIGN;
    for (int i = a; i < b; ++i) {
        if (text[i] == '(') {
            *at = i;
            return SPLIT_CALL;
        }
    }
    return SPLIT_OPERAND;
}

// ---------------------------------------------------------------------------
// Operands.

static int find_blank(const char *text, int a, int b) {
    for (int i = a; i < b; ++i)
        if (is_blank(text[i])) return i;
    return -1;
}

// Digits with at most one decimal point (or comma) before at most one
// exponent letter, a sign only first or right after the exponent letter, and
// a digit or point last.
static bool is_number_text(const char *t, int a, int b) {
    char last = t[b - 1];
    if (!is_digit(last) && !is_decimal_point(last)) return false;
    bool point = false;
    int exponent = -1;
    for (int i = a; i < b; ++i) {
        char c = t[i];
        if (is_digit(c)) continue;
        if (is_sign(c)) {
            if (i == a || (exponent >= 0 && i == exponent + 1)) continue;
            return false;
        }
        if (is_decimal_point(c)) {
            if (point || exponent >= 0) return false;
            point = true;
            continue;
        }
        if (c == 'e' || c == 'E') {
            bool after_digit = i > a && is_digit(t[i - 1]);
            bool after_point = i - 2 >= a && is_decimal_point(t[i - 1]) && is_digit(t[i - 2]);
            if (exponent >= 0 || (!after_digit && !after_point)) return false;
            exponent = i;
            continue;
        }
        return false;
    }
    return true;
}

static int lookup_constant(const char *text, int a, int b, NumberValue *out) {
    for (const CalcConstantRow *row = CALC_CONSTANT_TABLE; row->name; ++row) {
        if (row->length == b - a && memcmp(row->name, text + a, (size_t)row->length) == 0) {
            clear_value(out);
            out->value = row->value;
            out->unit_class = row->unit_class;
            return 1;
        }
    }
    return 0;
}

// 1 and the number (or constant) the span [a, b) spells; 0 when it does not
// start like a number and is no constant; -1 when it starts like one but is
// none, or is not finite. The first "," is read as the decimal point.
static int read_number(ParseState *s, int a, int b, NumberValue *out) {
    char *text = s->text;
    char saved_end = text[b];
    text[b] = '\0';
    char *comma = strchr(text + a, ',');
    if (comma) *comma = '.';
    char *end = nullptr;
    double x = parse_c_locale_double(text + a, &end);
    if (comma) *comma = ',';
    text[b] = saved_end;
    if (end == text + a) return lookup_constant(text, a, b, out);
    if (end != text + b || !is_number_text(text, a, b)) return -1;
    if (!isfinite(x)) {
        s->expression->overflow = 1;
        return -1;
    }
    clear_value(out);
    out->value = x;
    return 1;
}

// 1 when the span is a number followed by a unit name: the first row of the
// unit table whose name ends the span decides, and what comes before it
// (blanks trimmed) must be a number that is not a truth value.
static int read_unit(ParseState *s, int a, int b, NumberValue *out) {
    for (const CalcUnitRow *row = CALC_UNIT_TABLE; row->name; ++row) {
        int n = row->length;
        if (b - a < n || s->text[b - 1] != row->name[n - 1] || memcmp(s->text + b - n, row->name, (size_t)n) != 0) continue;
        int nb = b - n;
        while (nb > a && is_blank(s->text[nb - 1])) --nb;
        if (nb == a || read_number(s, a, nb, out) != 1 || out->unit_class == UNIT_CLASS_BOOLEAN) return 0;
        if (row->code <= UNIT_CM3) out->cm_power = row->code;
        else out->unit_class = row->code == UNIT_DEGREE ? UNIT_CLASS_DEGREE : UNIT_CLASS_RADIAN;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Variables.

static unsigned hash_name(const char *name, int length) {
    unsigned h = 2166136261u;  // FNV-1a
    for (int i = 0; i < length; ++i) h = (h ^ (unsigned char)name[i]) * 16777619u;
    return h;
}

static bool name_equals(const char *name, const char *text, int length) {
    return strncmp(name, text, (size_t)length) == 0 && name[length] == '\0';
}

// The index of the variable spelled text[a, b), added at the end when new;
// -1 when memory runs out.
static int add_variable(ParseState *s, int a, int b) {
    CalcVariableList *list = &s->expression->variables;
    const char *name = s->text + a;
    int length = b - a;
    unsigned slot = hash_name(name, length) & s->name_mask;
    while (s->name_slots[slot]) {
        int index = s->name_slots[slot] - 1;
        if (name_equals(list->entries[index].name, name, length)) return index;
        slot = (slot + 1) & s->name_mask;
    }
    if (is_full(list->count)) {
        int room = list->count ? 2 * list->count : 1;
        void *grown = reallocate_block(sizeof(CalcVariable) * (size_t)room, list->entries);
        if (!grown) return -1;
        list->entries = static_cast<CalcVariable *>(grown);
    }
    char *copy = static_cast<char *>(allocate_block((size_t)length + 1));
    if (!copy) return -1;
    memcpy(copy, name, (size_t)length);
    copy[length] = '\0';
    CalcVariable *entry = &list->entries[list->count];
    entry->name = copy;
    set_indeterminate(&entry->value);  // until the caller gives it a value
    s->name_slots[slot] = ++list->count;
    return list->count - 1;
}

// ---------------------------------------------------------------------------
// Trees.

// Frees a whole tree without recursion: each left child is rotated up until
// the node at hand has none, then it goes and its right child follows.
static void free_tree(CalcNode *node) {
    while (node) {
        CalcNode *left = node->left;
        if (left) {
            node->left = left->right;
            left->right = node;
            node = left;
        } else {
            CalcNode *next = node->right;
            release_block(node->name);
            release_block(node);
            node = next;
        }
    }
}

static CalcNode *new_node(ParseState *s, int kind, int kind_bit, int position) {
    CalcNode *node = static_cast<CalcNode *>(allocate_cleared(sizeof(CalcNode)));
    if (!node) return fail(s, CALC_ERROR_MEMORY_NODE, position);
    node->kind = kind;
    node->variable_index = -1;
    s->expression->node_kinds |= kind_bit;
    return node;
}

static void make_constant(CalcNode *node, const NumberValue *value) {
    free_tree(node->left);
    free_tree(node->right);
    node->left = node->right = nullptr;
    node->kind = CALC_NODE_CONSTANT;
    node->value = *value;
}

// Replaces an operation on constants by its value when it has one; rand is
// drawn at every evaluation, and a failing operation stays to fail there.
static void fold_node(CalcNode *node) {
    NumberValue value;
    if (node->kind == CALC_NODE_BINARY) {
        if (node->left->kind == CALC_NODE_CONSTANT && node->right->kind == CALC_NODE_CONSTANT &&
            calc_apply_binary_operator(&node->left->value, &node->right->value, node->op, &value) == 1)
            make_constant(node, &value);
    } else if (node->kind == CALC_NODE_FUNCTION && node->op != CALC_FUNCTION_RAND) {
        if (node->left->kind == CALC_NODE_CONSTANT && calc_apply_function(node->op, &node->left->value, &value) == 1)
            make_constant(node, &value);
    }
}

static CalcNode *build_tree(ParseState *s, int a, int b, int depth);

static CalcNode *build_operand(ParseState *s, int a, int b) {
    NumberValue value;
    int number = 0;
    if (read_unit(s, a, b, &value) != 1) {
        int blank = find_blank(s->text, a, b);
        if (blank >= 0) return fail(s, CALC_ERROR_BLANK_IN_OPERAND, blank);
        if (calc_lookup_function(s->text + a, b - a)) return fail(s, CALC_ERROR_FUNCTION_ALONE, a);
        number = read_number(s, a, b, &value);
        if (number < 0) return fail(s, CALC_ERROR_BAD_OPERAND, a);
    } else {
        number = 1;
    }
    if (number == 1) {
        CalcNode *node = new_node(s, CALC_NODE_CONSTANT, CALC_KIND_CONSTANT, a);
        if (node) node->value = value;
        return node;
    }
    CalcNode *node = new_node(s, CALC_NODE_VARIABLE, CALC_KIND_VARIABLE, a);
    if (!node) return nullptr;
    node->name = static_cast<char *>(allocate_block((size_t)(b - a) + 1));
    if (!node->name) {
        free_tree(node);
        return fail(s, CALC_ERROR_MEMORY_NAME, a);
    }
    memcpy(node->name, s->text + a, (size_t)(b - a));
    node->name[b - a] = '\0';
    node->variable_index = add_variable(s, a, b);
    if (node->variable_index < 0) {
        free_tree(node);
        return fail(s, CALC_ERROR_MEMORY_VARIABLES, a);
    }
    return node;
}

// A call: name "(" argument ")" with the "(" at open.
static CalcNode *build_call(ParseState *s, int a, int open, int b, int depth) {
    int name_end = open;
    while (name_end > a && is_blank(s->text[name_end - 1])) --name_end;
    int blank = find_blank(s->text, a, name_end);
    if (blank >= 0) return fail(s, CALC_ERROR_BLANK_IN_NAME, blank);
    int code = calc_lookup_function(s->text + a, name_end - a);
    if (!code) return fail(s, CALC_ERROR_NOT_A_FUNCTION, a);
    CalcNode *node = new_node(s, CALC_NODE_FUNCTION, CALC_KIND_FUNCTION, a);
    if (!node) return nullptr;
    node->op = code;
    if (code == CALC_FUNCTION_RAND) {
        int arg_a = open, arg_b = b;
        trim_span(s, &arg_a, &arg_b);
        if (arg_a != arg_b) {
            free_tree(node);
            return fail(s, CALC_ERROR_RAND_ARGUMENT, arg_a);
        }
        node->left = static_cast<CalcNode *>(allocate_cleared(sizeof(CalcNode)));
        if (!node->left) {
            free_tree(node);
            return fail(s, CALC_ERROR_MEMORY_RAND_ARGUMENT, open);
        }
        node->left->kind = CALC_NODE_CONSTANT;
        node->left->variable_index = -1;
        return node;
    }
    node->left = build_tree(s, open, b, depth + 1);
    if (!node->left) {
        free_tree(node);
        return nullptr;
    }
    fold_node(node);
    return node;
}

// The tree of span [a, b), depth levels below the root; every recursion goes
// one level deeper, and the depth is refused before it can pass the limit.
static CalcNode *build_tree(ParseState *s, int a, int b, int depth) {
    trim_span(s, &a, &b);
    if (depth > CALC_MAX_DEPTH) return fail(s, CALC_ERROR_TOO_COMPLEX, a);
    if (a == b) return fail(s, CALC_ERROR_EMPTY, a);
    int at = -1;
    int kind = split_span(s, a, b, &at);
    if (kind < 0) return nullptr;
    if (kind == SPLIT_OPERAND) return build_operand(s, a, b);
    if (kind == SPLIT_CALL) return build_call(s, a, at, b, depth);
    CalcNode *node;
    if (kind == SPLIT_SIGN) {
        node = new_node(s, CALC_NODE_FUNCTION, CALC_KIND_FUNCTION, a);
        if (!node) return nullptr;
        node->op = s->text[a] == '+' ? CALC_FUNCTION_PLUS : CALC_FUNCTION_MINUS;
        node->left = build_tree(s, a + 1, b, depth + 1);
        if (!node->left) {
            free_tree(node);
            return nullptr;
        }
    } else {
        node = new_node(s, CALC_NODE_BINARY, CALC_KIND_BINARY, at);
        if (!node) return nullptr;
        node->op = s->text[at];
        node->left = build_tree(s, a, at, depth + 1);
        node->right = node->left ? build_tree(s, at + 1, b, depth + 1) : nullptr;
        if (!node->right) {
            free_tree(node);
            return nullptr;
        }
    }
    fold_node(node);
    return node;
}

// ---------------------------------------------------------------------------
// Expressions.

static void free_variables(CalcVariableList *list) {
    for (int i = 0; i < list->count; ++i) release_block(list->entries[i].name);
    release_block(list->entries);
    list->entries = nullptr;
    list->count = 0;
}

int calc_init_expression(CalcExpression *expression) {
    if (!expression) return 0;
    memset(expression, 0, sizeof *expression);
    return 1;
}

void calc_free_expression(CalcExpression *expression) {
    if (!expression) return;
    free_tree(expression->tree);
    free_variables(&expression->variables);
    if (expression->random_values) {
        calc_clear_values(expression->random_values);
        release_block(expression->random_values);
    }
    memset(expression, 0, sizeof *expression);
}

// Bytes of text up to one past the limit.
static int bounded_length(const char *text) {
    int n = 0;
    while (n <= CALC_MAX_TEXT_LENGTH && text[n]) ++n;
    return n;
}

// A no-break space (U+00A0 in UTF-8) looks like a space and comes with
// pasted or typed text ("12" and one such space is a pupil's "12"): it counts
// as two blanks, which keeps every byte position of the text.
static void blank_no_break_spaces(char *text, int length) {
    for (int i = 0; i + 1 < length; ++i)
        if ((unsigned char)text[i] == 0xC2 && (unsigned char)text[i + 1] == 0xA0) text[i] = text[i + 1] = ' ';
}

static int parse_into(ParseState *s, const char *text, int length) {
    // One block: the tables, the hash of names, then the copy of the text.
    unsigned slots = power_of_two_above((unsigned)length + 2);
    size_t ints = 4 * (size_t)length + slots;
    char *block = static_cast<char *>(allocate_block(ints * sizeof(int) + (size_t)length + 1));
    if (!block) return fail(s, CALC_ERROR_MEMORY_TEXT, 0), 0;
    int *tables = reinterpret_cast<int *>(block);
    s->close = tables;
    s->last_sum = tables + length;
    s->last_product = tables + 2 * length;
    s->last_power = tables + 3 * length;
    s->name_slots = tables + 4 * length;
    s->name_mask = slots - 1;
    memset(s->name_slots, 0, slots * sizeof(int));
    s->text = block + ints * sizeof(int);
    memcpy(s->text, text, (size_t)length + 1);
    s->length = length;
    blank_no_break_spaces(s->text, length);

    CalcNode *tree = nullptr;
    if (prepare_tables(s)) {
        int a = 0, b = length;
        trim_span(s, &a, &b);
        if (a == b) fail(s, CALC_ERROR_EMPTY, a);
        else if (check_balance(s, a, b)) tree = build_tree(s, a, b, 1);
    }
    release_block(block);
    s->expression->tree = tree;
    return tree ? 1 : 0;
}

int calc_parse_expression(const char *text, CalcExpression *expression) {
    if (!expression) return 0;
    free_tree(expression->tree);
    expression->tree = nullptr;
    free_variables(&expression->variables);
    expression->status = CALC_PARSED;
    expression->error_position = -1;
    expression->node_kinds = 0;
    expression->overflow = 0;
    if (!text || !*text) return 1;

    ParseState s;
    memset(&s, 0, sizeof s);
    s.expression = expression;
    int length = bounded_length(text);
    if (length > CALC_MAX_TEXT_LENGTH) fail(&s, CALC_ERROR_TOO_COMPLEX, CALC_MAX_TEXT_LENGTH);
    else if (parse_into(&s, text, length)) {
        expression->overflow = 0;  // a number read on a path the parse left
        return 1;
    }

    free_variables(&expression->variables);
    expression->status = s.error;
    expression->error_position = s.error_position;
    expression->node_kinds = 0;
    return -1;
}

// ---------------------------------------------------------------------------
// Evaluation.

static int append_value(CalcValueList *list, const NumberValue *value) {
    if (is_full(list->count)) {
        int room = list->count ? 2 * list->count : 1;
        void *grown = reallocate_block(sizeof(NumberValue) * (size_t)room, list->values);
        if (!grown) return 0;
        list->values = static_cast<NumberValue *>(grown);
    }
    list->values[list->count++] = *value;
    return 1;
}

static int find_variable(const CalcVariableList *list, const char *name) {
    for (int i = 0; i < list->count; ++i)
        if (strcmp(list->entries[i].name, name) == 0) return i;
    return -1;
}

static int evaluate_variable(const CalcNode *node, const CalcExpression *expression, NumberValue *result) {
    const CalcVariableList *list = &expression->variables;
    if (!node->name) return CALC_EVAL_ERROR_NO_NAME;
    if (list->count == 0) return CALC_EVAL_ERROR_EMPTY_LIST;
    if (!list->entries) return CALC_EVAL_ERROR_NO_LIST;
    int index = node->variable_index;
    if (index < 0 || index >= list->count || strcmp(list->entries[index].name, node->name) != 0)
        index = find_variable(list, node->name);
    if (index < 0) return CALC_EVAL_ERROR_UNKNOWN_NAME;
    const NumberValue *value = &list->entries[index].value;
    if (value->state != NUMBER_DEFINED || !isfinite(value->value)) return CALC_EVAL_ERROR_UNDEFINED_VARIABLE;
    *result = *value;
    return 1;
}

// Internal to the evaluation: the node's value overflowed to the signed
// infinity in result (NUMBER_INFINITE). It goes on through signs and through
// the operations that keep it infinite, so that a value too large to compute
// is told from one that has none (such as the difference of two overflows).
static const int EVAL_OVERFLOWED = -9;

// An operation on a value that overflowed: EVAL_OVERFLOWED while the plain
// operation stays infinite, else an operator failure.
static int apply_to_overflow(const NumberValue *left, const NumberValue *right, int op, NumberValue *result) {
    set_indeterminate(result);
    if (left->unit_class == UNIT_CLASS_BOOLEAN || right->unit_class == UNIT_CLASS_BOOLEAN)
        return CALC_EVAL_ERROR_OPERATOR;
    double x = left->value, y = right->value, v;
    switch (op) {
    case '+': v = x + y; break;
    case '-': v = x - y; break;
    case '*': v = x * y; break;
    case '/': v = y == 0 ? NAN : x / y; break;
    default: return CALC_EVAL_ERROR_OPERATOR;
    }
    if (!isinf(v)) return CALC_EVAL_ERROR_OPERATOR;
    result->value = v;
    result->state = NUMBER_INFINITE;
    return EVAL_OVERFLOWED;
}

// Recurses once per level of a tree the parser bounded; a deeper tree made
// some other way is refused rather than followed.
static int evaluate_node(const CalcNode *node, CalcExpression *expression, NumberValue *result, int depth) {
    if (!node) return CALC_EVAL_ERROR_ARGUMENT;
    if (depth > CALC_MAX_DEPTH + 1) return CALC_EVAL_ERROR_TOO_DEEP;
    switch (node->kind) {
    case CALC_NODE_CONSTANT: *result = node->value; return 1;
    case CALC_NODE_VARIABLE: return evaluate_variable(node, expression, result);
    case CALC_NODE_BINARY: {
        NumberValue left, right;
        int done = evaluate_node(node->left, expression, &left, depth + 1);
        if (done != 1 && done != EVAL_OVERFLOWED) return done;
        int done_right = evaluate_node(node->right, expression, &right, depth + 1);
        if (done_right != 1 && done_right != EVAL_OVERFLOWED) return done == 1 ? done_right : CALC_EVAL_ERROR_OPERATOR;
        if (done != 1 || done_right != 1) return apply_to_overflow(&left, &right, node->op, result);
        done = calc_apply_binary_operator(&left, &right, node->op, result);
        if (done == CALC_OPERATOR_ERROR_OVERFLOW) return EVAL_OVERFLOWED;
        return done == 1 ? 1 : CALC_EVAL_ERROR_OPERATOR;
    }
    case CALC_NODE_FUNCTION: {
        NumberValue argument;
        int done = evaluate_node(node->left, expression, &argument, depth + 1);
        if (done == EVAL_OVERFLOWED && (node->op == CALC_FUNCTION_PLUS || node->op == CALC_FUNCTION_MINUS ||
                                        node->op == CALC_FUNCTION_ABS)) {
            *result = argument;
            if (node->op == CALC_FUNCTION_MINUS) result->value = -result->value;
            if (node->op == CALC_FUNCTION_ABS) result->value = fabs(result->value);
            return EVAL_OVERFLOWED;
        }
        if (done == EVAL_OVERFLOWED) return CALC_EVAL_ERROR_OPERATOR;
        if (done != 1) return done;
        if (calc_apply_function(node->op, &argument, result) != 1) return CALC_EVAL_ERROR_FUNCTION;
        if (node->op != CALC_FUNCTION_RAND) return 1;
        // A draw past the end of a replayed list (the formula now draws more
        // than when the list was made) is kept too, so that the list written
        // back replays every value this evaluation used.
        CalcValueList *list = expression->random_values;
        if (!list->recording && list->replay_index < list->count) {
            *result = list->values[list->replay_index++];
        } else {
            if (!append_value(list, result)) return CALC_EVAL_ERROR_MEMORY;
            if (!list->recording) list->replay_index = list->count;
        }
        return 1;
    }
    default: return CALC_EVAL_ERROR_ARGUMENT;
    }
}

int calc_evaluate_expression(CalcExpression *expression, const char *values_text, NumberValue *result) {
    if (!result) return CALC_EVAL_ERROR_ARGUMENT;
    set_indeterminate(result);
    if (!expression) return CALC_EVAL_ERROR_ARGUMENT;
    expression->overflow = 0;
    if (!expression->random_values) {
        expression->random_values = static_cast<CalcValueList *>(allocate_cleared(sizeof(CalcValueList)));
        if (!expression->random_values) return CALC_EVAL_ERROR_MEMORY;
    }
    CalcValueList *list = expression->random_values;
    if (values_text) {
        if (!calc_parse_values(list, values_text)) return CALC_EVAL_ERROR_VALUES;
    } else {
        calc_clear_values(list);
    }
    list->recording = list->count == 0;
    list->replay_index = 0;
    if (!expression->tree) return CALC_EVAL_ERROR_ARGUMENT;
    NumberValue value;
    int done = evaluate_node(expression->tree, expression, &value, 1);
    if (done == EVAL_OVERFLOWED) {
        expression->overflow = 1;
        return CALC_EVAL_ERROR_OPERATOR;
    }
    if (done != 1) return done;
    *result = value;
    return 1;
}

// ---------------------------------------------------------------------------
// Variables and random values.

int calc_get_variable_count(const CalcExpression *expression, int *count) {
    if (!count) return 0;
    *count = 0;
    if (!expression) return 0;
    *count = expression->variables.count;
    return 1;
}

int calc_get_variable_name(int index, const CalcExpression *expression, char **copy) {
    if (!copy) return 0;
    *copy = nullptr;
    if (!expression || index < 0 || index >= expression->variables.count) return 0;
    *copy = duplicate_text(expression->variables.entries[index].name);
    return *copy ? 1 : 0;
}

int calc_find_variable(const CalcExpression *expression, const char *name, int *index) {
    if (index) *index = -1;
    if (!expression || !name || !index) return 0;
    *index = find_variable(&expression->variables, name);
    return *index >= 0 ? 1 : 0;
}

int calc_set_variable_value(const char *name, const NumberValue *value, CalcExpression *expression) {
    if (!name || !value || !expression) return 0;
    int index = find_variable(&expression->variables, name);
    if (index < 0) return 0;
    NumberValue *stored = &expression->variables.entries[index].value;
    *stored = *value;
    if (!isfinite(stored->value)) stored->state = NUMBER_INDETERMINATE;
    return 1;
}

// A recorded value as a text that reads back to the very same double, or a
// replay would differ in the last bits: the figure-number form where it does
// (the shorter text, and what earlier files hold), otherwise the fewest
// significant digits that do, 17 at most.
static int format_recorded_value(double value, char *out) {
    if (!format_figure_number(value, nullptr, out)) return 0;
    if (!isfinite(value) || parse_c_locale_double(out, nullptr) == value) return 1;
    for (int digits = 16; digits <= 17; ++digits) {
        int n = format_c_locale(out, FIGURE_NUMBER_SIZE, "%.*G", digits, value);
        if (n < 0 || n >= FIGURE_NUMBER_SIZE) return 0;
        if (parse_c_locale_double(out, nullptr) == value) break;
    }
    return 1;
}

int calc_format_values(const CalcValueList *list, char **text) {
    if (!text) return 0;
    *text = nullptr;
    if (!list) return 0;
    if (list->count == 0) return 1;
    StringBuffer buffer;
    init_string_buffer(&buffer, 24 * list->count);
    for (int i = 0; i < list->count; ++i) {
        char number[FIGURE_NUMBER_SIZE];
        if ((i > 0 && !append_char_to_string_buffer(',', &buffer)) ||
            !format_recorded_value(list->values[i].value, number) ||
            !append_to_string_buffer(number, &buffer)) {
            free_string_buffer(&buffer);
            return 0;
        }
    }
    *text = buffer.data;
    return 1;
}

int calc_parse_values(CalcValueList *list, const char *text) {
    if (!list || !text) return 0;
    const char *p = text;
    while (*p && is_blank(*p)) ++p;
    int count = 0;
    if (*p) {
        count = 1;
        for (const char *c = p; *c; ++c)
            if (*c == ',') ++count;
    }
    NumberValue *values = nullptr;
    if (count > 0) {
        values = static_cast<NumberValue *>(allocate_cleared(sizeof(NumberValue) * power_of_two_above((unsigned)count)));
        if (!values) return 0;
    }
    for (int i = 0; i < count; ++i) {
        char *end = nullptr;
        double x = parse_c_locale_double(p, &end);
        if (end == p || !isfinite(x)) {
            release_block(values);
            return 0;
        }
        p = end;
        while (*p && is_blank(*p)) ++p;
        if (*p != (i + 1 < count ? ',' : '\0')) {
            release_block(values);
            return 0;
        }
        if (*p) ++p;
        values[i].value = x;
    }
    release_block(list->values);
    list->values = values;
    list->count = count;
    list->replay_index = 0;
    return 1;
}

void calc_clear_values(CalcValueList *list) {
    if (!list) return;
    release_block(list->values);
    memset(list, 0, sizeof *list);
}
