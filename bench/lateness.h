#pragma once
// The longest stall of the user-interface thread: how late a 5 ms probe timer fires at worst.

#include <functional>

// Runs the event loop for `milliseconds` after `action`, returning the probe's worst lateness in ms.
double WorstLateness(const std::function<void()>& action, int milliseconds);
