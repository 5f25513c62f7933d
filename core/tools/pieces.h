// Templates, tangram and block-pattern pieces: duplication of a grabbed
// template, piece drags and rotations, and the grouping of pieces that
// snapped together. Until the module is built no piece exists to act on.
#pragma once

struct Figure;

// Each returns 1 when it applied.
int duplicate_grabbed_template(Figure *figure);
int rotate_grabbed_piece(Figure *figure);
int drag_grabbed_piece(Figure *figure);
int group_snapped_pieces(Figure *figure);
