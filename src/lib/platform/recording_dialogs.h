// A dialog backend for tests: it records every dialog and gives the answers queued for it
// (cancelled once they run out).
#pragma once

#include <deque>
#include <mutex>
#include "platform/dialogs.h"

namespace platform {
class RecordingDialogs : public DialogBackend {
public:
    void queue_answer(std::optional<std::filesystem::path> answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }
    // The next dialog cannot be shown, for `reason`.
    void queue_failure(std::string reason)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(fail(std::move(reason)));
    }
    std::vector<FileDialog> shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    DialogAnswer show(const FileDialog& dialog) override
    {
        std::lock_guard lock(m_mutex);
        m_shown.push_back(dialog);
        if (m_answers.empty())
            return std::optional<std::filesystem::path>();
        auto answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }

private:
    mutable std::mutex m_mutex;
    std::deque<DialogAnswer> m_answers;
    std::vector<FileDialog> m_shown;
};
}
