#pragma once
// How assistive technology sees the pattern grid: a group whose children are
// every row's M and S toggles and step buttons, in reading order.
namespace norv {

// Registers the grid's accessible interface with Qt (once).
void installPatternGridAccessibility();

}  // namespace norv
