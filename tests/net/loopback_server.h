// A cpp-httplib server on 127.0.0.1 at a free port, listening on a thread of its own.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <httplib.h>

class LoopbackServer {
public:
    LoopbackServer()
        : LoopbackServer(std::make_unique<httplib::Server>())
    {
    }
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server)
        : m_owned(std::move(server))
        , m_server(*m_owned)
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
    }
    ~LoopbackServer() { stop(); }

    httplib::Server& server() { return m_server; }

    // Call after the routes are set; the socket already accepts connections since the bind.
    void start()
    {
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() does nothing until the accept loop runs, so a quick test would hang in join.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    void stop()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const
    {
        return "http://" + host + ":" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_owned;
    httplib::Server& m_server;
    std::thread m_thread;
    int m_port = -1;
};
