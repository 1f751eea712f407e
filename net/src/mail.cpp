#include "vx/mail.h"

#include "vx/frame.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pk/codepage.h>
#include <pk/ini.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vx {

namespace {

using pk::lowerAscii;

void addOnce(std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string base64Lines(const std::string& bytes) {
    const std::string b = base64(bytes);
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
    return out;
}

bool isPlainAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Header text: CR and LF can never start a new header line.
std::string oneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// An encoded word (RFC 2047) for text that is not plain ASCII, split so lines stay short.
std::string headerText(const std::string& utf8) {
    const std::string text = oneLine(utf8);
    if (isPlainAscii(text)) return text;
    const std::string bytes = pk::codepage::utf8ToCp1252(text);
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 45) {
        if (!out.empty()) out += "\r\n ";
        out += "=?iso-8859-1?B?" + base64(bytes.substr(i, 45)) + "?=";
    }
    return out;
}

void checkAddress(const std::string& a) {
    const bool bad = a.empty() || a.find('@') == std::string::npos ||
                     std::any_of(a.begin(), a.end(), [](char c) {
                         return static_cast<unsigned char>(c) <= 0x20 || c == '<' || c == '>' || c == ',' || c == '"' ||
                                c == '\x7F';
                     });
    if (bad) throw Error("Invalid e-mail address: " + oneLine(a));
}

std::string quotedPrintable(const std::string& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    std::size_t lineLen = 0;
    auto put = [&](const std::string& piece) {
        if (lineLen + piece.size() > 75) {
            out += "=\r\n";
            lineLen = 0;
        }
        out += piece;
        lineLen += piece.size();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\r\n";
            lineLen = 0;
            ++i;
            continue;
        }
        const bool lineEnd = i + 1 == bytes.size() || bytes[i + 1] == '\r';
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd))
            put(std::string(1, static_cast<char>(c)));
        else
            put(std::string{'=', hex[c >> 4], hex[c & 15]});
    }
    return out;
}

std::string rfcDate() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    char buf[64];
    // the names are English by the mail standard, whatever the locale
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long off = local.tm_gmtoff / 60;
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  off < 0 ? '-' : '+', std::labs(off) / 60, std::labs(off) % 60);
    return buf;
}

std::string randomHex(int bytes) {
    unsigned char b[32];
    RAND_bytes(b, bytes);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < bytes; ++i) {
        s += hex[b[i] >> 4];
        s += hex[b[i] & 15];
    }
    return s;
}

std::string attachmentName(const std::string& path) {
    std::string name = oneLine(std::filesystem::path(path).filename().string());
    if (isPlainAscii(name) && name.find_first_of("\"\\") == std::string::npos) return "\"" + name + "\"";
    return "\"=?utf-8?B?" + base64(name) + "?=\"";
}

std::string joinAddresses(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& a : list) out += (out.empty() ? "" : ", ") + a;
    return out;
}

}  // namespace

struct TVXMail::Job {
    std::string host;
    std::uint16_t port;
    std::string user, password;
    TMailAuthType auth;
    TMailSecurity security;
    std::string from;
    std::vector<std::string> recipients;
    std::string caFile;
    long timeOut;
    std::string message;
    std::string buildError;
};

TVXMail::TVXMail(std::shared_ptr<Executor> exec)
    : exec_(exec ? std::move(exec) : std::make_shared<InlineExecutor>()) {
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)curlReady;
}

TVXMail::~TVXMail() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads) {
        // A send still running may hand its events to this thread.
        std::atomic<bool> done{false};
        std::thread joiner([&] {
            t.join();
            done = true;
        });
        waitProcessing(*exec_, [&] { return done.load(); }, std::chrono::hours(1));
        joiner.join();
    }
}

void TVXMail::AddAddress(const std::string& address) { addOnce(ToAddresses, lowerAscii(address)); }
void TVXMail::AddCopyAddress(const std::string& address) { addOnce(CopyAddresses, lowerAscii(address)); }
void TVXMail::AddBlindCopyAddress(const std::string& address) { addOnce(BlindCopyAddresses, lowerAscii(address)); }

void TVXMail::AddAttachment(const std::string& fileName) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) throw Error("Attachment do not exists.");
    addOnce(Attachments, fileName);  // kept as given: file names are case-sensitive here
}

std::string TVXMail::CreateMsg() const {
    if (ToAddresses.empty()) throw Error("You must add at least one address to send.");
    checkAddress(FromAddress);
    for (const auto* list : {&ToAddresses, &CopyAddresses, &BlindCopyAddresses})
        for (const auto& a : *list) checkAddress(a);

    std::string body;
    for (std::size_t i = 0; i < Body.size(); ++i) body += (i ? "\r\n" : "") + Body[i];
    std::string bodyBytes = pk::codepage::utf8ToCp1252(body);
    // bare line breaks become CRLF as the mail standard wants
    std::string normalized;
    for (std::size_t i = 0; i < bodyBytes.size(); ++i) {
        const char c = bodyBytes[i];
        if (c == '\n' && (i == 0 || bodyBytes[i - 1] != '\r'))
            normalized += "\r\n";
        else if (c == '\r' && (i + 1 == bodyBytes.size() || bodyBytes[i + 1] != '\n'))
            normalized += "\r\n";
        else
            normalized += c;
    }

    std::ostringstream m;
    m << "Date: " << rfcDate() << "\r\n";
    if (FromName.empty())
        m << "From: <" << FromAddress << ">\r\n";
    else if (isPlainAscii(FromName) && FromName.find_first_of("\"\\") == std::string::npos)
        m << "From: \"" << FromName << "\" <" << FromAddress << ">\r\n";
    else
        m << "From: " << headerText(FromName) << " <" << FromAddress << ">\r\n";
    m << "To: " << joinAddresses(ToAddresses) << "\r\n";
    if (!CopyAddresses.empty()) m << "Cc: " << joinAddresses(CopyAddresses) << "\r\n";
    m << "Subject: " << headerText(Subject) << "\r\n";
    const auto at = FromAddress.find('@');
    m << "Message-ID: <" << randomHex(16) << FromAddress.substr(at) << ">\r\n";
    m << "MIME-Version: 1.0\r\n";
    const std::string textHeaders = std::string("Content-Type: ") +
                                    (BodyType == TBodyType::btHTML ? "text/html" : "text/plain") +
                                    "; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    if (Attachments.empty()) {
        m << textHeaders << "\r\n" << quotedPrintable(normalized) << "\r\n";
        return m.str();
    }
    const std::string boundary = "=_vx_" + randomHex(12);
    m << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"\r\n\r\n";
    m << "This is a multi-part message in MIME format.\r\n";
    m << "--" << boundary << "\r\n" << textHeaders << "\r\n" << quotedPrintable(normalized) << "\r\n";
    for (const auto& path : Attachments) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw Error("Attachment do not exists.");
        std::ostringstream data;
        data << in.rdbuf();
        const std::string name = attachmentName(path);
        m << "--" << boundary << "\r\n";
        m << "Content-Type: application/octet-stream; name=" << name << "\r\n";
        m << "Content-Transfer-Encoding: base64\r\n";
        m << "Content-Disposition: attachment; filename=" << name << "\r\n\r\n";
        m << base64Lines(data.str());
    }
    m << "--" << boundary << "--\r\n";
    return m.str();
}

void TVXMail::Send() {
    auto job = std::make_shared<Job>();
    job->host = Host;
    job->port = Port;
    job->user = UserName;
    job->password = Password;
    job->auth = AuthType;
    job->security = SecurityType;
    job->from = FromAddress;
    job->recipients = ToAddresses;
    job->recipients.insert(job->recipients.end(), CopyAddresses.begin(), CopyAddresses.end());
    job->recipients.insert(job->recipients.end(), BlindCopyAddresses.begin(), BlindCopyAddresses.end());
    job->caFile = CAFile;
    job->timeOut = TimeOutSeconds;
    try {
        job->message = CreateMsg();
    } catch (...) {
        job->buildError = currentErrorText();  // reported by the thread, after BeforeSend
    }
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back([this, job] { run(*job); });
}

namespace {
struct Upload {
    const std::string* text;
    std::size_t pos = 0;
};
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, u->text->size() - u->pos);
    std::copy_n(u->text->data() + u->pos, n, buffer);
    u->pos += n;
    return n;
}
}  // namespace

void TVXMail::run(const Job& job) {
    std::lock_guard serial(sendMutex_);
    auto fire = [&](const NotifyEvent& ev) {
        if (ev) exec_->invoke([&] { ev(*this); });
    };
    try {
        fire(BeforeSend);
        if (!job.buildError.empty()) throw Error(job.buildError);
        if (job.host.empty()) throw Error("The mail server is not set.");

        CURL* curl = curl_easy_init();
        if (!curl) throw Error("Could not start the mail client.");
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> guard(curl, curl_easy_cleanup);
        curl_slist* rcpt = nullptr;
        for (const auto& r : job.recipients) rcpt = curl_slist_append(rcpt, ("<" + r + ">").c_str());
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptGuard(rcpt, curl_slist_free_all);

        const std::string scheme = job.security == TMailSecurity::msSSL ? "smtps://" : "smtp://";
        const std::string url = scheme + job.host + ":" + std::to_string(job.port);
        const std::string from = "<" + job.from + ">";
        char errorText[CURL_ERROR_SIZE] = {};
        Upload upload{&job.message};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, job.timeOut);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(job.timeOut, 30L));
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(job.message.size()));
        // STARTTLS is required, never optional: the login must not travel in the clear.
        curl_easy_setopt(curl, CURLOPT_USE_SSL,
                         job.security == TMailSecurity::msNone ? static_cast<long>(CURLUSESSL_NONE)
                                                              : static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        if (!job.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, job.caFile.c_str());
        if (job.auth == TMailAuthType::maDefault && !job.user.empty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, job.user.c_str());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, job.password.c_str());
        }
        const CURLcode rc = curl_easy_perform(curl);
        if (rc == CURLE_LOGIN_DENIED) throw Error("Authentication failure.");
        if (rc == CURLE_USE_SSL_FAILED) throw Error("The mail server does not offer TLS.");
        if (rc != CURLE_OK)
            throw Error(std::string("Could not send the mail: ") + (errorText[0] ? errorText : curl_easy_strerror(rc)));
        fire(AfterSend);
    } catch (...) {
        if (OnError) {
            const std::string text = currentErrorText();
            try {
                exec_->invoke([&] { OnError(*this, text); });
            } catch (...) {
                logError(currentErrorText());
            }
        } else {
            logError(currentErrorText());
        }
    }
}

}  // namespace vx
