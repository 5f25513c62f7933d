// Checks on a parent list that the kinds' parent checks share: every parent
// present, every parent a point, no parent twice. Each answers 1 or 0.
#pragma once

struct FigureObject;

// 0 for no list, a count of 0 or less, or a missing parent.
int has_all_parents(FigureObject *const *parents, int count);
int are_all_points(FigureObject *const *parents, int count);
int are_pairwise_distinct(FigureObject *const *parents, int count);
