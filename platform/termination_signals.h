#pragma once
// SIGTERM (what a session manager sends at logout), SIGINT and SIGHUP, turned into a readable descriptor so
// that the program ends through its ordinary shutdown, on its own thread, instead of inside a handler.

namespace platform {

class TerminationSignals final
{
public:
    // Installs the handlers; the previous ones come back when the object goes.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Readable once one of the signals has arrived; -1 when the pipe could not be made.
    int fd() const;
    // The signal that arrived (0 for none), the descriptor emptied.
    int take();
};

} // namespace platform
