// Records what the program tells the user during a test: a batch run whose
// batch-log lines are kept in memory, restored when the recorder goes.
#pragma once

#include "gui/app.h"
#include "startup/startup.h"

#include <string>
#include <vector>

// The lines AppMessage wrote while a recorder was installed.
inline std::vector<std::string>& RecordedMessages()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void RecordMessage(int, const char* text)
{
    RecordedMessages().emplace_back(text);
}

// While it lives the run is a batch run and every message goes to
// RecordedMessages (cleared at both ends).
class MessageRecorder {
public:
    MessageRecorder() : savedRunMode_(RunMode)
    {
        RunMode = RUN_BATCH;
        AppSetBatchLogSink(RecordMessage);
        RecordedMessages().clear();
    }
    ~MessageRecorder()
    {
        AppSetBatchLogSink(nullptr);
        RunMode = savedRunMode_;
        RecordedMessages().clear();
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    static const std::vector<std::string>& Lines() { return RecordedMessages(); }

private:
    int savedRunMode_;
};
