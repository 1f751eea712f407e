#pragma once
// Sends one e-mail through an SMTP server in a background thread (libcurl). TLS, when asked for,
// is always required and the server certificate always verified; credentials never go out before it.
#include "vx/executor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx {

enum class TMailAuthType { maNone, maDefault };
// msTLS: STARTTLS after connecting, required. msSSL: an encrypted connection from the start (SMTPS).
enum class TMailSecurity { msNone, msTLS, msSSL };
enum class TBodyType { btText, btHTML };

class TVXMail {
public:
    using NotifyEvent = std::function<void(TVXMail& sender)>;
    using ErrorEvent = std::function<void(TVXMail& sender, const std::string& error)>;

    explicit TVXMail(std::shared_ptr<Executor> exec = nullptr);
    ~TVXMail();  // waits for sends still running
    TVXMail(const TVXMail&) = delete;
    TVXMail& operator=(const TVXMail&) = delete;

    std::string Host;
    std::uint16_t Port = 25;
    std::string UserName;
    std::string Password;
    TMailAuthType AuthType = TMailAuthType::maDefault;
    TMailSecurity SecurityType = TMailSecurity::msNone;
    std::string FromName;
    std::string FromAddress;
    std::vector<std::string> ToAddresses;
    std::vector<std::string> CopyAddresses;
    std::vector<std::string> BlindCopyAddresses;
    std::string Subject;
    std::vector<std::string> Body;  // lines (UTF-8)
    TBodyType BodyType = TBodyType::btText;
    std::vector<std::string> Attachments;
    // Extra trust anchors in PEM (empty: the system's certificate store).
    std::string CAFile;
    long TimeOutSeconds = 60;

    NotifyEvent BeforeSend;
    NotifyEvent AfterSend;
    ErrorEvent OnError;

    // Adds the address in lower case unless the list holds it already.
    void AddAddress(const std::string& address);
    void AddCopyAddress(const std::string& address);
    void AddBlindCopyAddress(const std::string& address);
    // Throws Error "Attachment do not exists." for a missing file; the path is kept as given.
    void AddAttachment(const std::string& fileName);

    // The message as it goes to the server (headers and MIME body; blind copies never appear).
    // Throws Error when there is no recipient, an address is malformed or an attachment unreadable.
    std::string CreateMsg() const;

    // Starts the send in the background and returns at once; the events follow on the owner's
    // executor. Sends of one component run one after the other, each with the settings of its call.
    void Send();

private:
    struct Job;
    void run(const Job& job);

    std::shared_ptr<Executor> exec_;
    std::mutex sendMutex_;
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

}  // namespace vx
