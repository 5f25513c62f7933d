#pragma once

class QWidget;

// What a modeless tool window of the page does when the pointer leaves it:
// the window it belongs to takes the activation back, so that the page reacts
// to the next click. Shared by the action dialog and the choose palette.
void returnActivationOnLeave(QWidget *window);
