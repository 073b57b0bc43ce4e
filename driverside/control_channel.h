#pragma once
// A driver's control socket: one JSON request line in, one JSON reply line out ({"ok": ..., "output" or
// "error": ...}), between processes of the same user.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace driverside {

// The driver's listening control socket; closed, and its file removed, when this goes.
class ControlListener final
{
public:
    ControlListener() = default;
    ~ControlListener();
    ControlListener(const ControlListener&) = delete;
    ControlListener& operator=(const ControlListener&) = delete;

    // Listens at path; on failure the reason names driver as what may run there already.
    bool listen(const std::string& path, const std::string& driver, std::string* error);
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_path;
};

// Bytes as text for a reply to show (an SSID, say): valid UTF-8 as it is, every byte of an invalid sequence
// as U+FFFD.
std::string ShownText(const std::string& bytes);
nlohmann::json ControlOk(const std::string& output = {});
nlohmann::json ControlError(const std::string& message);

// Accepts one peer on the listener and answers its request through handler. The whole exchange ends within
// timeoutMs, however the peer behaves; a handler that throws is answered with its error, and the driver
// serves on.
void ServeControl(int listener, int timeoutMs,
                  const std::function<nlohmann::json(const nlohmann::json&)>& handler);

// Sends one request to the control socket at path and prints the reply's output (exit code 0) or its error
// (1), each prefixed by program on standard error; notRunning is printed when nothing answers.
int SendControl(const char* program, const std::string& path, const nlohmann::json& request,
                const std::string& notRunning);

} // namespace driverside
