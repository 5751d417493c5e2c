#pragma once
// An HTTP server of a test's own on 127.0.0.1 (an ephemeral port), answering every
// request with the test's function on the server's threads.

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>

#include <functional>
#include <memory>
#include <string>

namespace colorationstest {

class LocalHttpServer
{
public:
    // The request's body (read whole), the request and the response to send.
    using Answer = std::function<void(const std::string& body, Poco::Net::HTTPServerRequest& request,
                                      Poco::Net::HTTPServerResponse& response)>;

    explicit LocalHttpServer(Answer answer)
    {
        Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
        m_port = socket.address().port();
        m_server = std::make_unique<Poco::Net::HTTPServer>(new Factory(std::move(answer)), socket,
                                                           new Poco::Net::HTTPServerParams);
        m_server->start();
    }
    ~LocalHttpServer() { m_server->stopAll(true); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    class Handler : public Poco::Net::HTTPRequestHandler
    {
    public:
        explicit Handler(const Answer& answer) : m_answer(answer) {}
        void handleRequest(Poco::Net::HTTPServerRequest& request,
                           Poco::Net::HTTPServerResponse& response) override
        {
            std::string body;
            Poco::StreamCopier::copyToString(request.stream(), body);
            m_answer(body, request, response);
        }

    private:
        const Answer& m_answer;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory
    {
    public:
        explicit Factory(Answer answer) : m_answer(std::move(answer)) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new Handler(m_answer);
        }

    private:
        Answer m_answer;
    };

    uint16_t m_port = 0;
    std::unique_ptr<Poco::Net::HTTPServer> m_server;
};

} // namespace colorationstest
