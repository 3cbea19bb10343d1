#pragma once

class QWidget;

namespace orrinel {

// Where the keyboard focus goes when the control holding it is hidden or taken away. Qt then passes it to the
// next control in the tab order, and a name field that takes it that way selects its whole text: the next
// key typed would replace the name, and leaving the field would rename the file. The rows hand the focus on
// themselves instead.
namespace KeptFocus {

// Whether `widget`, or a widget inside it, is its window's focus widget (also while the window is inactive).
bool isWithin(const QWidget* widget);

// Shows `shown` and hides `hidden`; the focus `hidden` held goes to `shown`, which takes its place (Redo for
// Undo).
void swap(QWidget* hidden, QWidget* shown);

// Before `leaving` is hidden or destroyed: the focus it or a widget inside it holds goes to `keeper`.
void handOver(const QWidget* leaving, QWidget* keeper);

} // namespace KeptFocus
} // namespace orrinel
