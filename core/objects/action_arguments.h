// Argument texts of action commands: a comma-separated list of items, each a
// reference (`$id`) or a value (quoted or not). The interpreter runs commands
// on what parse_action_arguments reads; the renumbering of references after a
// read or paste finds them through find_action_reference, so that both agree.
#pragma once

// Splits an argument text into references (`$id` items outside quotes) and
// values (quotes around a value dropped, backslash escapes resolved; an empty
// value is none). An id outside 1..INT_MAX is kept as 0, which names no
// object. 1 with both lists (the caller frees the int array and the strings
// with their array), or 0 when an out-parameter is missing or a reference
// has no integer after its `$`; every given output is cleared first. A null
// text gives 1 and empty lists. The text is only read.
int parse_action_arguments(const char *text, int *out_id_count, int **out_ids, int *out_value_count,
                           char ***out_values);
// The n-th (from 0) reference of an argument text, as parse_action_arguments
// reads it: the first `$` outside quotes and not escaped of an item, then
// blanks, a sign and the digits. [start, end) spans them and id is what the
// interpreter acts on (0 for an id outside 1..INT_MAX). 1 when found; 0 when
// there is none, also for a text parse_action_arguments refuses. The paste
// renumbering finds references through this, so that both agree.
int find_action_reference(const char *arguments, int n, const char **out_start, const char **out_end, int *out_id);
// Frees what parse_action_arguments handed out and clears the outputs.
void free_action_arguments(int *id_count, int **ids, int *value_count, char ***values);
