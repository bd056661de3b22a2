// Message boxes on screen. With a user to answer, the UI thread's boxes are
// Qt message boxes with the buttons, icon and default button of the box
// type; boxes of other threads, and every box headless, keep the platform
// layer's default (a line on standard error and the default button), so a
// box never blocks where nobody can answer it.
#pragma once

namespace kv::ui {

// Called by initialize().
void installMessageBoxes();

}  // namespace kv::ui
