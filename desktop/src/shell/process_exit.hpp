#pragma once
// Ending the process from the tray or a command.

namespace tembrivol::shell {

class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    // Ends the process at once with `exit_code`; only a test double returns.
    virtual void end_process(int exit_code) = 0;
};

// Flushes the standard streams and ends the process without running destructors.
class ImmediateProcessExit final : public ProcessExit {
public:
    void end_process(int exit_code) override;
};

}  // namespace tembrivol::shell
