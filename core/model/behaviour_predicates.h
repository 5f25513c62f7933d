// Tool and object behaviour predicates and the user-change counters.
// Provisional: the functions declared here have bodies in pending_services.cpp
// until behaviour_predicates.cpp is built.
#pragma once

struct Figure;

int is_tool_in_progress(Figure *figure);
int read_user_change_counters(const char *text, Figure *figure);
