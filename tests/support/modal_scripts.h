#pragma once
// Drives the modal windows a GUI test opens: one script for each window, in the order they open. A window
// still open after its script is cancelled, so that a failed check never leaves the test waiting.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class k9172config;

namespace testing_support {

class ModalScripts final
{
public:
    using Script = std::function<void(QWidget* window)>;

    explicit ModalScripts(std::vector<Script> scripts);
    bool allRan() const { return m_next == m_scripts.size(); }

private:
    void poll();

    std::vector<Script> m_scripts;
    size_t m_next = 0;
    QPointer<QWidget> m_last;
    bool m_busy = false;
    QTimer m_timer;
};

// The widget of a control id in a window made outside the test.
QWidget* Control(QWidget* window, int id);
// The name dialog: types the name and presses OK.
ModalScripts::Script Name(const QString& name);
// The profile sheet: runs a step on it, then presses OK or Cancel.
ModalScripts::Script Sheet(int button, std::function<void(k9172config&)> step = {});

} // namespace testing_support
