// The interpreter of the object commands of action scripts.
// Provisional: the function declared here has its body in pending_services.cpp
// until action_interpreter.cpp is built.
#pragma once

struct Figure;

// Runs an object command; *out_known becomes 0 when the command is not one the
// core carries out itself.
int execute_object_action(const char *command, const char *arguments, Figure *figure,
                          const char *event, int *out_known);
