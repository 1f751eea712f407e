// 1 KB messages echoed over loopback, one in flight at a time: framed components (posted and
// handled as events, or as request and answer) against a raw TCP echo of the same bytes.
// Items per second is messages per second; cpu_us_per_msg is the processor time of the whole
// process (every thread) per message, which a loaded machine changes far less than the wall clock;
// sleeps_per_msg counts the thread hand-overs per message.
#include "vx/socket.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace {

constexpr int kMessages = 100000;

struct ProcessTimes {
    double cpuSeconds;  // user and system time of every thread
    long sleeps;        // voluntary context switches: a thread blocked and was woken again
};
ProcessTimes processTimes() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw};
}

// Counts the process's processor time and the times its threads went to sleep over the timed
// loop. sleeps_per_msg tells how many thread hand-overs each message takes; on a busy machine
// every one of them waits for a processor, which is where the wall-clock rates part.
struct CpuMeter {
    explicit CpuMeter(benchmark::State& s) : state(s), start(processTimes()) {}
    ~CpuMeter() {
        const double messages = double(state.iterations()) * kMessages;
        if (messages <= 0) return;
        const ProcessTimes end = processTimes();
        state.counters["cpu_us_per_msg"] = (end.cpuSeconds - start.cpuSeconds) * 1e6 / messages;
        state.counters["sleeps_per_msg"] = double(end.sleeps - start.sleeps) / messages;
    }
    benchmark::State& state;
    ProcessTimes start;
};
const std::string kPayload(1024, 'x');

void framedEcho(benchmark::State& state) {
    vx::TVXServerSocket server;  // events inline on the receive threads
    server.SetBindAddress("127.0.0.1");
    server.SetDataPort(0);
    server.SetKey("bench");
    server.SetSendPing(false);
    server.OnReceiveData = [](vx::TVXCustomSocket& c, std::int32_t cmd, std::string& data, std::string&, bool) {
        c.PostData(cmd, data);
    };
    server.Open();
    vx::TVXClientSocket client;
    client.SetDataAddress("127.0.0.1");
    client.SetDataPort(server.ListeningPort());
    client.SetKey("bench");
    std::mutex m;
    std::condition_variable cv;
    long received = 0;
    client.OnReceiveData = [&](std::int32_t, std::string&, std::string&, bool) {
        {
            std::lock_guard l(m);
            ++received;
        }
        cv.notify_one();  // outside the lock: the waiter does not wake only to block on it
    };
    client.Open();
    CpuMeter cpu(state);
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            client.PostData(1, kPayload);
            std::unique_lock l(m);
            cv.wait(l, [&] { return received > 0; });
            --received;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * 1024);
}

// The framed echo driven by the events themselves: the client's handler posts the next message,
// so each message passes between two threads as in the raw echo (the framed echo above adds the
// hand-over from the client's receive thread to the waiting thread).
void framedEventEcho(benchmark::State& state) {
    vx::TVXServerSocket server;
    server.SetBindAddress("127.0.0.1");
    server.SetDataPort(0);
    server.SetKey("bench");
    server.SetSendPing(false);
    server.OnReceiveData = [](vx::TVXCustomSocket& c, std::int32_t cmd, std::string& data, std::string&, bool) {
        c.PostData(cmd, data);
    };
    server.Open();
    vx::TVXClientSocket client;
    client.SetDataAddress("127.0.0.1");
    client.SetDataPort(server.ListeningPort());
    client.SetKey("bench");
    std::mutex m;
    std::condition_variable cv;
    std::atomic<int> left{0};
    bool done = false;
    client.OnReceiveData = [&](std::int32_t cmd, std::string& data, std::string&, bool) {
        if (--left > 0) {
            client.PostData(cmd, data);
            return;
        }
        {
            std::lock_guard l(m);
            done = true;
        }
        cv.notify_one();
    };
    client.Open();
    CpuMeter cpu(state);
    for (auto _ : state) {
        left = kMessages;
        done = false;
        client.PostData(1, kPayload);
        std::unique_lock l(m);
        cv.wait(l, [&] { return done; });
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * 1024);
}

// The same echo as request and answer: the server's handler hands the bytes back as the answer.
void framedRequestAnswer(benchmark::State& state) {
    vx::TVXServerSocket server;
    server.SetBindAddress("127.0.0.1");
    server.SetDataPort(0);
    server.SetKey("bench");
    server.SetSendPing(false);
    server.OnReceiveData = [](vx::TVXCustomSocket&, std::int32_t, std::string& data, std::string& answer, bool) {
        answer.swap(data);
    };
    server.Open();
    vx::TVXClientSocket client;
    client.SetDataAddress("127.0.0.1");
    client.SetDataPort(server.ListeningPort());
    client.SetKey("bench");
    client.Open();
    CpuMeter cpu(state);
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            if (client.SendData(1, kPayload).size() != kPayload.size()) state.SkipWithError("short answer");
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * 1024);
}

bool readAll(int fd, char* p, std::size_t n) {
    while (n) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// A raw TCP echo on loopback: the thread that accepted the connection echoes every 1 KB block.
struct RawEchoPair {
    int lfd = -1, fd = -1;
    std::thread echo;
    RawEchoPair() {
        lfd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(lfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(lfd, 1);
        socklen_t len = sizeof sa;
        ::getsockname(lfd, reinterpret_cast<sockaddr*>(&sa), &len);
        echo = std::thread([l = lfd] {
            const int c = ::accept(l, nullptr, nullptr);
            int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buf[1024];
            while (readAll(c, buf, sizeof buf)) ::send(c, buf, sizeof buf, MSG_NOSIGNAL);
            ::close(c);
        });
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawEchoPair() {
        ::shutdown(fd, SHUT_RDWR);
        echo.join();
        ::close(fd);
        ::close(lfd);
    }
};

// The raw echo with the framed echo's shape: a receive thread reads each reply and wakes the
// sending thread, which waits for it. Three threads per message, as in framedEcho; the plain
// rawEcho below needs two. framedEcho against this one shows what the components add.
void rawHandOverEcho(benchmark::State& state) {
    RawEchoPair pair;
    std::mutex m;
    std::condition_variable cv;
    long received = 0;
    std::thread reader([&] {
        std::string back(1024, '\0');
        while (readAll(pair.fd, back.data(), back.size())) {
            {
                std::lock_guard l(m);
                ++received;
            }
            cv.notify_one();
        }
    });
    {
        CpuMeter cpu(state);
        for (auto _ : state) {
            for (int i = 0; i < kMessages; ++i) {
                ::send(pair.fd, kPayload.data(), kPayload.size(), MSG_NOSIGNAL);
                std::unique_lock l(m);
                cv.wait(l, [&] { return received > 0; });
                --received;
            }
        }
    }
    ::shutdown(pair.fd, SHUT_RDWR);
    reader.join();
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * 1024);
}

void rawEcho(benchmark::State& state) {
    RawEchoPair pair;
    std::string back(1024, '\0');
    CpuMeter cpu(state);
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            ::send(pair.fd, kPayload.data(), kPayload.size(), MSG_NOSIGNAL);
            readAll(pair.fd, back.data(), back.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * 1024);
}

}  // namespace

BENCHMARK(framedEcho)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(framedEventEcho)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(framedRequestAnswer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(rawHandOverEcho)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(rawEcho)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
