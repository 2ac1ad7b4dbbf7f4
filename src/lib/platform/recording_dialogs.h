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
    std::vector<FileDialog> shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    std::optional<std::filesystem::path> show(const FileDialog& dialog) override
    {
        std::lock_guard lock(m_mutex);
        m_shown.push_back(dialog);
        if (m_answers.empty())
            return std::nullopt;
        auto answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }

private:
    mutable std::mutex m_mutex;
    std::deque<std::optional<std::filesystem::path>> m_answers;
    std::vector<FileDialog> m_shown;
};
}
