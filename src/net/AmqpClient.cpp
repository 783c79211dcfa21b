// The AMQP client on librabbitmq: one I/O thread a connection owns the library state; other threads hand it
// commands. See AmqpClient.h for the contract.
#include "net/AmqpClient.h"

#include "engine/core/Log.h"

#include <amqp.h>
#include <amqp_framing.h>
#include <amqp_ssl_socket.h>
#include <amqp_tcp_socket.h>
#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

namespace bingo::amqp {

namespace {

// Makes a copy, because the bytes belong to the library, which may reuse them once its buffers are
// released. They carry a length and no closing zero.
std::string BytesText(amqp_bytes_t b) { return std::string(static_cast<const char*>(b.bytes), b.len); }
// Borrows the string without copying it, so the string has to live until the library call is over.
// The const_cast is there because amqp_bytes_t has no const form; the calls here only read through
// it.
amqp_bytes_t Bytes(const std::string& s) { return amqp_bytes_t{s.size(), const_cast<char*>(s.data())}; }

// An amqp_table_t over a FieldTable; the strings stay owned by the FieldTable, which must outlive it.
class Table {
public:
    // Each value gets the wire type of its variant alternative, and the last branch takes the
    // string. A new alternative in FieldTable needs a branch of its own, or std::get throws there.
    explicit Table(const FieldTable& fields) {
        entries_.reserve(fields.size());
        for (const auto& [key, value] : fields) {
            amqp_table_entry_t e{};
            e.key = Bytes(key);
            if (const bool* b = std::get_if<bool>(&value)) {
                e.value.kind = AMQP_FIELD_KIND_BOOLEAN;
                e.value.value.boolean = *b;
            } else if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) {
                e.value.kind = AMQP_FIELD_KIND_I64;
                e.value.value.i64 = *i;
            } else if (const double* d = std::get_if<double>(&value)) {
                e.value.kind = AMQP_FIELD_KIND_F64;
                e.value.value.f64 = *d;
            } else {
                e.value.kind = AMQP_FIELD_KIND_UTF8;
                e.value.value.bytes = Bytes(std::get<std::string>(value));
            }
            entries_.push_back(e);
        }
        table_.num_entries = static_cast<int>(entries_.size());
        // The pointer is taken after the last push_back, when the array no longer moves. It points
        // into this object's own vector, so pass a Table by reference and do not copy it.
        table_.entries = entries_.empty() ? nullptr : entries_.data();
    }
    amqp_table_t get() const { return table_; }

private:
    std::vector<amqp_table_entry_t> entries_;
    amqp_table_t table_{};
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

namespace {
// Statics inside functions are built at first use, so the path can be set from another file's
// static initializer without depending on the order of initialization.
std::mutex& CaMutex() {
    static std::mutex m;
    return m;
}
std::string& CaPath() {
    static std::string path;
    return path;
}
}  // namespace

// ConnectTo asks for the path on each attempt whose options name no CA file. A change thus takes
// effect at the next connect or recovery and leaves an open connection as it is.
void TrustedCa::SetExtraCaFile(std::string path) {
    std::lock_guard lock(CaMutex());
    CaPath() = std::move(path);
}

std::string TrustedCa::ExtraCaFile() {
    std::lock_guard lock(CaMutex());
    return CaPath();
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    in_addr a4{};
    if (inet_pton(AF_INET, host.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
    return false;
}

// Password is streamed through its own type. The plain text takes a reveal() call, as in
// ConnectTo, and that call should stay out of here because this string can end up in a log.
std::string ConnectionFactory::ToString() const {
    std::ostringstream out;
    out << "ConnectionFactory{HostName=" << HostName << ", Port=" << EffectivePort() << ", VirtualHost=" << VirtualHost
        << ", UserName=" << UserName << ", Password=" << Password << ", Ssl.Enabled=" << (Ssl.Enabled ? "true" : "false")
        << ", Ssl.ServerName=" << Ssl.ServerName << ", AutomaticRecoveryEnabled=" << (AutomaticRecoveryEnabled ? "true" : "false")
        << ", TopologyRecoveryEnabled=" << (TopologyRecoveryEnabled ? "true" : "false")
        << ", NetworkRecoveryInterval=" << NetworkRecoveryInterval.count() << "ms, RequestedHeartbeat=" << RequestedHeartbeat
        << "s}";
    return out.str();
}

std::string BasicProperties::ToString() const {
    if (!DeliveryMode) return "BasicProperties{}";
    return "BasicProperties{DeliveryMode=" + std::to_string(*DeliveryMode) + "}";
}

std::string ShutdownEventArgs::ToString() const {
    return "ShutdownEventArgs{Initiator=" + Initiator + ", ReplyCode=" + std::to_string(ReplyCode) + ", ReplyText=" +
           Quoted(ReplyText) + ", Cause=" + Quoted(Cause) + "}";
}

namespace detail {

// The state of one connection. Fields marked "I/O thread" are touched by the I/O thread only.
class Engine : public std::enable_shared_from_this<Engine> {
public:
    Engine(ConnectionFactory factory, std::vector<std::string> hosts)
        : factory_(std::move(factory)), hosts_(std::move(hosts)) {
        if (hosts_.empty()) hosts_.push_back(factory_.HostName);
        // Non-blocking, so draining a signal that is not raised returns at once. If no descriptor
        // can be made, Wake does nothing and poll ignores the negative number; the loop then sees
        // commands after its timeout.
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    // The thread's function holds a shared pointer to the engine, so this cannot run in the middle
    // of Run. Stop has to have joined or detached the thread by now, since destroying a joinable
    // std::thread ends the program.
    ~Engine() {
        if (wakeFd_ >= 0) close(wakeFd_);
    }

    // Starts the I/O thread and waits until the first connection is open or has failed.
    void Start() {
        std::promise<void> opened;
        auto done = opened.get_future();
        // Needs an engine that is already owned by a shared_ptr, as Connection::Open makes it. The
        // promise moves into the thread and carries the result of the first Connect back to the
        // caller.
        thread_ = std::thread([self = shared_from_this(), p = std::move(opened)]() mutable { self->Run(std::move(p)); });
        try {
            done.get();
        } catch (...) {
            // Run returns after a failed first connect, so this join is short. Without it the
            // thread would still be joinable when the engine is destroyed.
            thread_.join();
            throw;
        }
    }

    void Stop() {
        // The flag is set before the wake, so the woken loop is sure to see it. A handler may
        // close the connection from the I/O thread, which cannot join itself; it is detached and
        // ends once the handler has returned. A second call finds nothing to join.
        stopping_ = true;
        Wake();
        if (thread_.joinable()) {
            if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
            else thread_.join();
        }
    }

    bool IsOpen() const { return open_.load(); }
    std::string Endpoint() const {
        std::lock_guard lock(endpointMutex_);
        return endpoint_;
    }
    int RecoveryCount() const { return recoveries_.load(); }
    const ConnectionFactory& factory() const { return factory_; }

    // Runs fn on the I/O thread and waits for its result; at once when called there.
    template <class R>
    R Call(std::function<R()> fn) {
        // An event handler already runs on the I/O thread. Queuing its command there and waiting
        // would be a wait for itself, so the function is called directly.
        if (std::this_thread::get_id() == ioThreadId_.load()) return fn();
        // The packaged task hands the result, or the exception fn throws, to the waiting caller.
        // It sits in a shared_ptr because std::function needs something copyable and a
        // packaged_task can only be moved.
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
        auto result = task->get_future();
        if (!Post([task] { (*task)(); })) throw AmqpError("AMQP connection is closed");
        return result.get();
    }
    // Queues fn for the I/O thread; false when the thread has stopped.
    bool Post(std::function<void()> fn) {
        {
            // Finish sets finished_ and takes the remaining queue under this same mutex. A command
            // is therefore either refused here or run later, and no caller of Call is left waiting
            // for a result that never comes.
            std::lock_guard lock(commandMutex_);
            if (finished_) return false;
            commands_.push_back(std::move(fn));
        }
        Wake();
        return true;
    }

    // --- I/O thread only.
    void OpenChannel(std::uint16_t number, const std::shared_ptr<Channel>& owner, std::shared_ptr<std::atomic<bool>> flag) {
        RequireOpen();
        amqp_channel_open(conn_, number);
        // The record is made after the broker has agreed, so a refused channel leaves no entry.
        // The flag is shared with the Channel object, which reads it from other threads. The
        // engine keeps a weak owner, as the Channel holds the engine and two strong pointers would
        // form a cycle.
        Check(amqp_get_rpc_reply(conn_), number, "channel.open");
        ChannelState& c = channels_[number];
        c.open = std::move(flag);
        c.open->store(true);
        c.owner = owner;
        c.appClosed = false;
    }
    std::uint16_t NextChannelNumber() { return nextChannel_++; }

    // One method serves both commands: with remove set, just the name is used. Exchanges are not
    // recorded, unlike queues and bindings, so RecoverTopology does not declare them.
    void ExchangeDeclare(std::uint16_t ch, const std::string& exchange, const std::string& type, bool durable,
                         bool autoDelete, bool remove) {
        RequireChannel(ch);
        if (remove) {
            amqp_exchange_delete(conn_, ch, Bytes(exchange), 0);
            Check(amqp_get_rpc_reply(conn_), ch, "exchange.delete");
        } else {
            amqp_exchange_declare(conn_, ch, Bytes(exchange), Bytes(type), 0, durable, autoDelete, 0, amqp_empty_table);
            Check(amqp_get_rpc_reply(conn_), ch, "exchange.declare");
        }
    }
    std::string QueueDeclare(std::uint16_t ch, const std::string& queue, bool durable, bool exclusive, bool autoDelete,
                             const FieldTable& args) {
        RequireChannel(ch);
        Table table(args);
        auto* ok = amqp_queue_declare(conn_, ch, Bytes(queue), 0, durable, exclusive, autoDelete, table.get());
        // The reply pointer is null when the call failed, so Check has to throw before ok is read.
        // The name comes from the reply because for an empty queue name the broker makes one up.
        Check(amqp_get_rpc_reply(conn_), ch, "queue.declare");
        std::string name = BytesText(ok->queue);
        RecordQueue(QueueRec{name, ch, durable, exclusive, autoDelete, args, queue.empty()});
        return name;
    }
    void QueueBind(std::uint16_t ch, const std::string& queue, const std::string& exchange, const std::string& key,
                   const FieldTable& args, bool bind) {
        RequireChannel(ch);
        Table table(args);
        if (bind) {
            amqp_queue_bind(conn_, ch, Bytes(queue), Bytes(exchange), Bytes(key), table.get());
            Check(amqp_get_rpc_reply(conn_), ch, "queue.bind");
            // Recorded once the broker has accepted it, so that RecoverTopology can repeat it.
            // Unbinding removes the records that match in queue, exchange, key and arguments
            // alike.
            bindings_.push_back(BindRec{queue, exchange, key, args, ch});
        } else {
            amqp_queue_unbind(conn_, ch, Bytes(queue), Bytes(exchange), Bytes(key), table.get());
            Check(amqp_get_rpc_reply(conn_), ch, "queue.unbind");
            std::erase_if(bindings_, [&](const BindRec& b) {
                return b.queue == queue && b.exchange == exchange && b.key == key && b.args == args;
            });
        }
    }
    std::uint32_t QueueDelete(std::uint16_t ch, const std::string& queue, bool ifUnused, bool ifEmpty) {
        RequireChannel(ch);
        auto* ok = amqp_queue_delete(conn_, ch, Bytes(queue), ifUnused, ifEmpty);
        Check(amqp_get_rpc_reply(conn_), ch, "queue.delete");
        std::erase_if(queues_, [&](const QueueRec& q) { return q.name == queue; });
        std::erase_if(bindings_, [&](const BindRec& b) { return b.queue == queue; });
        return ok->message_count;
    }
    void Publish(std::uint16_t ch, const std::string& exchange, const std::string& key, bool mandatory,
                 const BasicProperties& props, const std::string& body) {
        // Publishes are posted without a waiting caller, so there is nobody to throw to: problems
        // are logged and the message is dropped. This is why RequireChannel is not used here.
        if (!open_ || !ChannelOpen(ch)) {
            engine::Log::Error("AMQP: publish to " + exchange + "/" + key + " dropped: the channel is closed");
            return;
        }
        amqp_basic_properties_t p{};
        if (props.DeliveryMode) {
            p._flags |= AMQP_BASIC_DELIVERY_MODE_FLAG;
            p.delivery_mode = *props.DeliveryMode;
        }
        const int rc = amqp_basic_publish(conn_, ch, Bytes(exchange), Bytes(key), mandatory, 0, &p, Bytes(body));
        if (rc != AMQP_STATUS_OK) {
            engine::Log::Error(std::string("AMQP: publish failed: ") + amqp_error_string2(rc));
            // These codes mean that the connection itself is gone, so the recovery is started.
            // After other errors the connection stays in use. AMQP_STATUS_OK says that the message
            // was sent, not that the broker has stored or routed it.
            if (rc == AMQP_STATUS_SOCKET_ERROR || rc == AMQP_STATUS_CONNECTION_CLOSED || rc == AMQP_STATUS_SSL_ERROR ||
                rc == AMQP_STATUS_HEARTBEAT_TIMEOUT)
                Lost("Library", 0, amqp_error_string2(rc));
        }
    }
    std::string Consume(std::uint16_t ch, const std::string& queue, bool autoAck,
                        std::shared_ptr<EventingBasicConsumer> consumer, const std::string& tag = {}) {
        RequireChannel(ch);
        auto* ok = amqp_basic_consume(conn_, ch, Bytes(queue), Bytes(tag), 0, autoAck, 0, amqp_empty_table);
        Check(amqp_get_rpc_reply(conn_), ch, "basic.consume");
        std::string consumerTag = BytesText(ok->consumer_tag);
        // Deliveries are dispatched on this same thread, so none can arrive before the record
        // exists. An empty tag lets the broker choose one, and the record is kept under the tag
        // from the reply.
        consumers_[consumerTag] = ConsumerRec{consumerTag, queue, ch, autoAck, consumer};
        Fire(ch, [&](Channel& c) {
            if (consumer->Registered) consumer->Registered(c, consumerTag);
        });
        return consumerTag;
    }
    void Cancel(std::uint16_t ch, const std::string& tag) {
        RequireChannel(ch);
        amqp_basic_cancel(conn_, ch, Bytes(tag));
        Check(amqp_get_rpc_reply(conn_), ch, "basic.cancel");
        auto it = consumers_.find(tag);
        if (it == consumers_.end()) return;
        // The copy keeps the consumer alive for the event after its record is gone.
        auto consumer = it->second.consumer;
        consumers_.erase(it);
        Fire(ch, [&](Channel& c) {
            if (consumer->Unregistered) consumer->Unregistered(c, tag);
        });
    }
    void CloseChannel(std::uint16_t ch) {
        auto it = channels_.find(ch);
        if (it == channels_.end() || it->second.appClosed) return;
        // Set even when the connection is down, so that Recover does not reopen the channel. That
        // is also why this method does not start with RequireOpen. A second close returns early
        // and sends no second event.
        it->second.appClosed = true;
        const bool wasOpen = open_ && it->second.open->load();
        it->second.open->store(false);
        if (wasOpen) {
            amqp_channel_close(conn_, ch, AMQP_REPLY_SUCCESS);
            amqp_rpc_reply_t r = amqp_get_rpc_reply(conn_);
            if (r.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION) Lost("Library", 0, amqp_error_string2(r.library_error));
        }
        DropChannel(ch, ShutdownEventArgs{"Application", AMQP_REPLY_SUCCESS, "Goodbye", "channel closed by the application"});
    }
    bool ChannelOpen(std::uint16_t ch) const {
        auto it = channels_.find(ch);
        return it != channels_.end() && it->second.open->load();
    }

private:
    // A message comes as a method frame, a header frame and body frames. Frames of different
    // channels may be mixed, those of one message on one channel follow each other, so one pending
    // message per channel is enough.
    struct Pending {
        Delivery delivery;
        std::uint64_t bodySize = 0;
        bool headerSeen = false;
        bool discard = false;  // a returned message: read and dropped
    };
    struct ChannelState {
        std::shared_ptr<std::atomic<bool>> open;
        std::weak_ptr<Channel> owner;
        // Set by CloseChannel and also when the broker closes the channel. Either way Recover
        // skips it.
        bool appClosed = false;
        std::optional<Pending> pending;
    };
    struct QueueRec {
        std::string name;
        std::uint16_t ch;
        bool durable, exclusive, autoDelete;
        FieldTable args;
        // A name made up by the broker cannot be asked for again, so the recovery declares such a
        // queue with an empty name and takes the new one.
        bool serverNamed;
    };
    struct BindRec {
        std::string queue, exchange, key;
        FieldTable args;
        std::uint16_t ch;
    };
    struct ConsumerRec {
        std::string tag, queue;
        std::uint16_t ch;
        bool autoAck;
        std::shared_ptr<EventingBasicConsumer> consumer;
    };

    void Run(std::promise<void> opened) {
        ioThreadId_ = std::this_thread::get_id();
        try {
            Connect();
            opened.set_value();
        } catch (...) {
            // The engine is closed down before the promise is set, so it already refuses commands
            // when Start throws. A first connect that fails is not tried again; the recovery is
            // for connections that were open.
            Finish();
            opened.set_exception(std::current_exception());
            return;
        }
        while (!stopping_) {
            // Commands and frames take turns on this thread. The flag is tested again because a
            // command may have called Stop. While the connection is down commands still run, and
            // those that need it fail through RequireOpen instead of waiting.
            RunCommands();
            if (stopping_) break;
            if (open_) {
                ReadFrames();
                continue;
            }
            if (!factory_.AutomaticRecoveryEnabled) {
                WaitForWake(std::chrono::milliseconds(1000));
                continue;
            }
            // A command may end the wait early, so the rest is worked out afresh in each round:
            // with an interval of 5 s and a wake 3 s after the loss, 2 s are left. A failed
            // recovery moves lostAt_, which starts a full interval again.
            const auto due = lostAt_ + factory_.NetworkRecoveryInterval;
            if (std::chrono::steady_clock::now() < due) {
                WaitForWake(std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()));
                continue;
            }
            Recover();
        }
        // What was asked before the close (publishes above all) goes out first.
        if (open_) RunCommands(std::numeric_limits<int>::max());
        // Tested again because one of the last commands may have lost the connection. open_ is
        // cleared before the consumers hear of it, so a handler that calls back gets an error.
        if (open_) {
            amqp_connection_close(conn_, AMQP_REPLY_SUCCESS);
            open_ = false;
            DropAll(ShutdownEventArgs{"Application", AMQP_REPLY_SUCCESS, "Goodbye", "connection closed by the application"});
        }
        Finish();
    }

    // Ends the thread's work: later commands are refused, waiting ones fail.
    void Finish() {
        DestroyConnection();
        std::deque<std::function<void()>> left;
        {
            std::lock_guard lock(commandMutex_);
            finished_ = true;
            // The queue is taken out under the lock and run outside it, because a command may post
            // another one, which takes the same mutex.
            left.swap(commands_);
        }
        // Commands fail through RequireOpen: nothing is open any more.
        for (auto& fn : left) fn();
        // Cleared last, so that the leftover commands still count as running on the I/O thread.
        // Later calls go to Post and are refused there.
        ioThreadId_ = std::thread::id();
    }

    void DestroyConnection() {
        if (conn_) {
            amqp_destroy_connection(conn_);
            conn_ = nullptr;
        }
    }

    void Wake() {
        if (wakeFd_ < 0) return;
        const std::uint64_t one = 1;
        // Adds one to the eventfd counter. Several wakes before a read merge into one, which is
        // enough since the loop looks at the whole queue. DrainWake's read sets the counter back
        // to zero.
        [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
    }
    void DrainWake() {
        std::uint64_t v = 0;
        [[maybe_unused]] auto n = read(wakeFd_, &v, sizeof v);
    }
    void WaitForWake(std::chrono::milliseconds timeout) {
        pollfd fd{wakeFd_, POLLIN, 0};
        // Clamped at zero because poll takes a negative timeout as waiting forever, and the due
        // time may pass between the caller's two looks at the clock.
        poll(&fd, 1, static_cast<int>(std::max<long long>(0, timeout.count())));
        if (fd.revents & POLLIN) DrainWake();
    }

    // Runs up to limit queued commands; with more left, the wake signal stays raised so that the next poll
    // does not wait for the socket.
    void RunCommands(int limit = 1024) {
        for (int i = 0; i < limit; ++i) {
            std::function<void()> fn;
            {
                // Held just for taking one command out. A command can run a handler that
                // publishes, and BasicPublish locks this mutex again through Post, which would
                // deadlock if it were still held.
                std::lock_guard lock(commandMutex_);
                if (commands_.empty()) return;
                fn = std::move(commands_.front());
                commands_.pop_front();
            }
            fn();  // packaged tasks keep their own exceptions
        }
        Wake();
    }

    void ReadFrames() {
        // Frames or bytes the library has already read do not make the socket readable. Polling
        // while it holds some could leave a finished message lying for up to a second.
        if (!amqp_frames_enqueued(conn_) && !amqp_data_in_buffer(conn_)) {
            pollfd fds[2] = {{amqp_get_sockfd(conn_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            poll(fds, 2, 1000);
            if (fds[1].revents & POLLIN) DrainWake();
        }
        // A bounded batch, so that commands get their turn even when messages arrive without a
        // pause.
        for (int i = 0; i < 256 && open_; ++i) {
            amqp_frame_t frame{};
            timeval zero{0, 0};
            // The zero timeout makes this return at once. The library also sends and checks
            // heartbeats in this call, so it has to be reached regularly on a quiet connection;
            // the one-second limit of the poll above sees to that.
            const int rc = amqp_simple_wait_frame_noblock(conn_, &frame, &zero);
            if (rc == AMQP_STATUS_TIMEOUT) break;
            if (rc != AMQP_STATUS_OK) {
                Lost("Library", 0, amqp_error_string2(rc));
                return;
            }
            HandleFrame(frame);
            // Handling the frame may have lost the connection, and conn_ is null then. Otherwise
            // the buffers are released next, so HandleFrame must have copied all it wants to keep.
            if (!open_) return;
            amqp_maybe_release_buffers(conn_);
            if (!amqp_frames_enqueued(conn_) && !amqp_data_in_buffer(conn_)) break;
        }
    }

    void HandleFrame(const amqp_frame_t& frame) {
        const std::uint16_t ch = frame.channel;
        if (frame.frame_type == AMQP_FRAME_METHOD) {
            const amqp_method_t& m = frame.payload.method;
            switch (m.id) {
                case AMQP_CONNECTION_CLOSE_METHOD: {
                    auto* c = static_cast<amqp_connection_close_t*>(m.decoded);
                    amqp_connection_close_ok_t ok{};
                    // The answer has to go out before Lost, which destroys the connection. The
                    // reason text is copied while building the arguments, before the memory behind
                    // c is freed.
                    amqp_send_method(conn_, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
                    Lost("Peer", c->reply_code, BytesText(c->reply_text));
                    return;
                }
                case AMQP_CHANNEL_CLOSE_METHOD: {
                    auto* c = static_cast<amqp_channel_close_t*>(m.decoded);
                    amqp_channel_close_ok_t ok{};
                    amqp_send_method(conn_, ch, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
                    ChannelClosedByPeer(ch, c->reply_code, BytesText(c->reply_text));
                    return;
                }
                case AMQP_BASIC_DELIVER_METHOD: {
                    auto* d = static_cast<amqp_basic_deliver_t*>(m.decoded);
                    auto it = channels_.find(ch);
                    if (it == channels_.end()) return;
                    Pending p;
                    p.delivery.ConsumerTag = BytesText(d->consumer_tag);
                    p.delivery.DeliveryTag = d->delivery_tag;
                    p.delivery.Redelivered = d->redelivered;
                    p.delivery.Exchange = BytesText(d->exchange);
                    p.delivery.RoutingKey = BytesText(d->routing_key);
                    it->second.pending = std::move(p);
                    return;
                }
                case AMQP_BASIC_RETURN_METHOD: {
                    auto it = channels_.find(ch);
                    if (it == channels_.end()) return;
                    Pending p;
                    // A mandatory message that could not be routed comes back with its own header
                    // and body. The marker lets those frames be taken in and counted, then thrown
                    // away without reaching a consumer.
                    p.discard = true;
                    it->second.pending = std::move(p);
                    return;
                }
                case AMQP_BASIC_CANCEL_METHOD: {
                    auto* c = static_cast<amqp_basic_cancel_t*>(m.decoded);
                    const std::string tag = BytesText(c->consumer_tag);
                    if (!c->nowait) {
                        amqp_basic_cancel_ok_t ok{Bytes(tag)};
                        amqp_send_method(conn_, ch, AMQP_BASIC_CANCEL_OK_METHOD, &ok);
                    }
                    auto found = consumers_.find(tag);
                    if (found == consumers_.end()) return;
                    auto consumer = found->second.consumer;
                    consumers_.erase(found);
                    Fire(ch, [&](Channel& channel) {
                        if (consumer->Unregistered) consumer->Unregistered(channel, tag);
                    });
                    return;
                }
                default:
                    return;  // acks, blocked notices: nothing to do
            }
        }
        auto it = channels_.find(ch);
        if (it == channels_.end() || !it->second.pending) return;
        Pending& p = *it->second.pending;
        if (frame.frame_type == AMQP_FRAME_HEADER) {
            p.headerSeen = true;
            // The header announces the full size, and the message is done when that many bytes are
            // there. With frames of 131072 bytes, 8 of them framing, a body of 300000 bytes comes
            // as 131064, 131064 and 37872. An empty body has no body frame and is complete at its
            // header.
            p.bodySize = frame.payload.properties.body_size;
            auto* props = static_cast<amqp_basic_properties_t*>(frame.payload.properties.decoded);
            if (props && (props->_flags & AMQP_BASIC_DELIVERY_MODE_FLAG)) p.delivery.Properties.DeliveryMode = props->delivery_mode;
            // Reserves what the header announces just up to the limit; a larger body grows as its
            // frames arrive.
            if (p.bodySize <= factory_maxBody) p.delivery.Body.reserve(static_cast<std::size_t>(p.bodySize));
        } else if (frame.frame_type == AMQP_FRAME_BODY && p.headerSeen) {
            const amqp_bytes_t& b = frame.payload.body_fragment;
            p.delivery.Body.append(static_cast<const char*>(b.bytes), b.len);
        } else {
            return;
        }
        if (p.headerSeen && p.delivery.Body.size() >= p.bodySize) {
            // The message is moved out and the slot emptied before the handler runs, because the
            // handler may close the channel or run other commands. The reference p must not be
            // used after this.
            Pending done = std::move(p);
            it->second.pending.reset();
            if (!done.discard) Dispatch(ch, done.delivery);
        }
    }

    void Dispatch(std::uint16_t ch, const Delivery& d) {
        auto it = consumers_.find(d.ConsumerTag);
        // A consumer cancelled in the meantime has no record any more, and its late messages are
        // dropped. The copied pointer below keeps the consumer alive even if its handler cancels
        // it.
        if (it == consumers_.end()) return;
        auto consumer = it->second.consumer;
        Fire(ch, [&](Channel& c) {
            if (consumer->Received) consumer->Received(c, d);
        });
    }

    // Runs an event handler with the channel object, when the owner still holds it; a throwing handler is logged.
    template <class F>
    void Fire(std::uint16_t ch, F&& fn) {
        auto it = channels_.find(ch);
        if (it == channels_.end()) return;
        // The locked pointer keeps the Channel alive for the length of the handler. Exceptions
        // stop here, because one that left Run would end the program.
        std::shared_ptr<Channel> channel = it->second.owner.lock();
        if (!channel) return;
        try {
            fn(*channel);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("AMQP: consumer handler failed: ") + e.what());
        } catch (...) {
            engine::Log::Error("AMQP: consumer handler failed");
        }
    }

    void RequireOpen() const {
        if (!open_ || !conn_) throw AmqpError("AMQP connection is not open");
    }
    void RequireChannel(std::uint16_t ch) const {
        RequireOpen();
        if (!ChannelOpen(ch)) throw AmqpError("AMQP channel " + std::to_string(ch) + " is closed");
    }

    // Turns an RPC reply into an exception; a broker's channel or connection close is answered first.
    void Check(const amqp_rpc_reply_t& r, std::uint16_t ch, const std::string& what) {
        switch (r.reply_type) {
            case AMQP_RESPONSE_NORMAL:
                return;
            case AMQP_RESPONSE_NONE:
                throw AmqpError(what + ": no reply");
            case AMQP_RESPONSE_LIBRARY_EXCEPTION: {
                const std::string text = amqp_error_string2(r.library_error);
                // Until Connect has set open_ there is no connection to report as lost, and
                // Connect cleans up by itself. Once Lost has run, conn_ is null, so a caller that
                // catches the error has to look at open_ before going on.
                if (open_) Lost("Library", 0, text);
                throw AmqpError(what + ": " + text);
            }
            case AMQP_RESPONSE_SERVER_EXCEPTION:
                // A broker refuses a command by closing the channel. Declaring an existing queue
                // with other settings, for example, ends in code 406: the consumers of the channel
                // are told, its records go, and the waiting call throws with that code.
                if (r.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
                    auto* c = static_cast<amqp_channel_close_t*>(r.reply.decoded);
                    const int code = c->reply_code;
                    const std::string text = BytesText(c->reply_text);
                    amqp_channel_close_ok_t ok{};
                    amqp_send_method(conn_, ch, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
                    ChannelClosedByPeer(ch, code, text);
                    throw AmqpError(what + ": " + std::to_string(code) + " " + text);
                }
                if (r.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
                    auto* c = static_cast<amqp_connection_close_t*>(r.reply.decoded);
                    const int code = c->reply_code;
                    const std::string text = BytesText(c->reply_text);
                    amqp_connection_close_ok_t ok{};
                    amqp_send_method(conn_, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
                    if (open_) Lost("Peer", code, text);
                    throw AmqpError(what + ": " + std::to_string(code) + " " + text);
                }
                throw AmqpError(what + ": unexpected reply");
        }
    }

    void ChannelClosedByPeer(std::uint16_t ch, int code, const std::string& text) {
        engine::Log::Warning("AMQP: channel " + std::to_string(ch) + " closed by the broker: " + std::to_string(code) +
                             " " + text);
        auto it = channels_.find(ch);
        if (it == channels_.end()) return;
        it->second.open->store(false);
        it->second.appClosed = true;  // a channel the broker closed is not reopened
        DropChannel(ch, ShutdownEventArgs{"Peer", code, text, "channel closed by the broker: " + text});
    }

    // Forgets the consumers of a channel and tells them.
    void DropChannel(std::uint16_t ch, const ShutdownEventArgs& why) {
        // The consumers are collected first and told afterwards, because a handler may change
        // consumers_ and spoil a running loop. Queue and binding records of the channel go too, so
        // the recovery does not declare them on a closed channel.
        std::vector<std::shared_ptr<EventingBasicConsumer>> told;
        for (auto it = consumers_.begin(); it != consumers_.end();) {
            if (it->second.ch == ch) {
                told.push_back(it->second.consumer);
                it = consumers_.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(queues_, [&](const QueueRec& q) { return q.ch == ch; });
        std::erase_if(bindings_, [&](const BindRec& b) { return b.ch == ch; });
        for (auto& consumer : told)
            Fire(ch, [&](Channel& c) {
                if (consumer->Shutdown) consumer->Shutdown(c, why);
            });
    }

    // Every consumer is told of a connection shutdown; the records stay for the recovery.
    void DropAll(const ShutdownEventArgs& why) {
        for (auto& [number, state] : channels_) {
            // All channels are marked closed before the first handler runs. Half-received messages
            // are dropped, as their remaining frames do not continue on a new connection.
            state.open->store(false);
            state.pending.reset();
        }
        for (auto& [tag, rec] : consumers_) {
            auto consumer = rec.consumer;
            Fire(rec.ch, [&](Channel& c) {
                if (consumer->Shutdown) consumer->Shutdown(c, why);
            });
        }
    }

    void Lost(const std::string& initiator, int code, const std::string& text) {
        // One broken connection may be noticed in several places; the first report does the work
        // and later ones return here. The state is cleared and the connection destroyed before the
        // handlers run, so they already see it closed.
        if (!open_) return;
        open_ = false;
        lostAt_ = std::chrono::steady_clock::now();
        engine::Log::Warning("AMQP: connection to " + Endpoint() + " lost: " + (code ? std::to_string(code) + " " : "") +
                             text + (factory_.AutomaticRecoveryEnabled ? "; recovering" : ""));
        DestroyConnection();
        DropAll(ShutdownEventArgs{initiator, code, text, "connection lost: " + text});
    }

    void Recover() {
        try {
            // The order matters: connection, then channels under their old numbers, then what was
            // declared on them. The existing Channel objects become usable again through their
            // shared flags. If the connection breaks on the way, Lost has set a new start for the
            // waiting time.
            Connect();
        } catch (const std::exception& e) {
            lostAt_ = std::chrono::steady_clock::now();
            engine::Log::Warning(std::string("AMQP: recovery failed: ") + e.what());
            return;
        }
        for (auto& [number, state] : channels_) {
            if (state.appClosed) continue;
            amqp_channel_open(conn_, number);
            try {
                Check(amqp_get_rpc_reply(conn_), number, "channel.open");
                state.open->store(true);
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("AMQP: recovery of a channel failed: ") + e.what());
                if (!open_) return;
            }
        }
        if (factory_.TopologyRecoveryEnabled) RecoverTopology();
        if (!open_) return;
        ++recoveries_;
        engine::Log::Info("AMQP: connection to " + Endpoint() + " recovered");
    }

    void RecoverTopology() {
        // Taken out first, because QueueDeclare, QueueBind and Consume write to the very lists
        // that are walked here. Queues come before bindings and consumers, which refer to them by
        // name.
        auto queues = std::move(queues_);
        queues_.clear();
        for (auto& q : queues) {
            try {
                const std::string old = q.name;
                const std::string name = QueueDeclare(q.ch, q.serverNamed ? std::string() : q.name, q.durable, q.exclusive,
                                                      q.autoDelete, q.args);
                // A queue named by the broker gets a new name, say q2 in place of q1. The bindings
                // and consumers still hold q1 and are changed before their own turn comes.
                if (name != old) {
                    for (auto& b : bindings_) if (b.queue == old) b.queue = name;
                    for (auto& [tag, c] : consumers_) if (c.queue == old) c.queue = name;
                }
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("AMQP: recovery of queue ") + q.name + " failed: " + e.what());
                if (!open_) return;
            }
        }
        auto bindings = std::move(bindings_);
        bindings_.clear();
        for (auto& b : bindings) {
            try {
                QueueBind(b.ch, b.queue, b.exchange, b.key, b.args, true);
            } catch (const std::exception& e) {
                engine::Log::Error("AMQP: recovery of binding " + b.queue + " -> " + b.exchange + " (" + b.key +
                                   ") failed: " + e.what());
                if (!open_) return;
            }
        }
        auto consumers = std::move(consumers_);
        consumers_.clear();
        for (auto& [tag, c] : consumers) {
            try {
                // Asks for the old tag, so the tag that the application got from BasicConsume
                // still works for BasicCancel. Registered fires again for each consumer recovered
                // this way.
                Consume(c.ch, c.queue, c.autoAck, c.consumer, c.tag);
            } catch (const std::exception& e) {
                engine::Log::Error("AMQP: recovery of consumer " + tag + " failed: " + e.what());
                if (!open_) return;
            }
        }
    }

    void RecordQueue(QueueRec rec) {
        // Declaring a queue again replaces its record, so the recovery declares it once, with the
        // latest settings.
        std::erase_if(queues_, [&](const QueueRec& q) { return q.name == rec.name; });
        queues_.push_back(std::move(rec));
    }

    // Opens a connection to the first host that answers and logs in; throws AmqpError when none does.
    void Connect() {
        std::string errors;
        for (const std::string& host : hosts_) {
            try {
                // Hosts are tried in the given order, in a recovery too, and their errors are
                // joined with "; " for the final exception. ConnectTo may throw with conn_ half
                // set up, which the handler below destroys before the next host.
                ConnectTo(host);
                std::lock_guard lock(endpointMutex_);
                endpoint_ = host + ":" + std::to_string(factory_.EffectivePort());
                open_ = true;
                return;
            } catch (const AmqpError& e) {
                DestroyConnection();
                if (!errors.empty()) errors += "; ";
                errors += e.what();
            }
        }
        throw AmqpError(errors.empty() ? "no broker host given" : errors);
    }

    void ConnectTo(const std::string& host) {
        const int port = factory_.EffectivePort();
        const std::string where = host + ":" + std::to_string(port);
        conn_ = amqp_new_connection();
        if (!conn_) throw AmqpError("out of memory");
        const SslOption& ssl = factory_.Ssl;
        amqp_socket_t* socket = nullptr;
        if (ssl.Enabled) {
            // The library checks the certificate against the host it connects to, so a different
            // name could not be honoured and is refused early.
            if (!ssl.ServerName.empty() && ssl.ServerName != host)
                throw AmqpError(where + ": the certificate name to check (" + ssl.ServerName +
                                ") differs from the host; connect to that name instead");
            socket = amqp_ssl_socket_new(conn_);
            if (!socket) throw AmqpError(where + ": TLS is not available");
            // Adds the system's certificate store. A CA file given below comes on top of it, and
            // the one in the options goes before the global one.
            if (auto* ctx = static_cast<SSL_CTX*>(amqp_ssl_socket_get_context(socket))) SSL_CTX_set_default_verify_paths(ctx);
            const std::string caFile = ssl.CaFile.empty() ? TrustedCa::ExtraCaFile() : ssl.CaFile;
            if (!caFile.empty() && amqp_ssl_socket_set_cacert(socket, caFile.c_str()) != AMQP_STATUS_OK)
                throw AmqpError(where + ": cannot read the CA file " + caFile);
            // The checks and the version range have to be set before the socket is opened, since
            // the handshake takes place in that call. Minimum and maximum are both TLS 1.2.
            amqp_ssl_socket_set_verify_peer(socket, 1);
            amqp_ssl_socket_set_verify_hostname(socket, 1);
            amqp_ssl_socket_set_ssl_versions(socket, AMQP_TLSv1_2, AMQP_TLSv1_2);
        } else {
            socket = amqp_tcp_socket_new(conn_);
            if (!socket) throw AmqpError(where + ": cannot make a socket");
            if (!IsLoopbackHost(host))
                engine::Log::Warning("AMQP: the credentials of user " + factory_.UserName + " go to " + where +
                                     " without TLS");
        }
        const auto ms = factory_.RequestedConnectionTimeout.count();
        // 1500 ms become 1 s and 500000 µs.
        timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
        const int rc = amqp_socket_open_noblock(socket, host.c_str(), port, &tv);
        if (ssl.Enabled) {
            int errors = SslPolicyErrors::None;
            if (rc == AMQP_STATUS_SSL_HOSTNAME_VERIFY_FAILED) errors |= SslPolicyErrors::RemoteCertificateNameMismatch;
            if (rc == AMQP_STATUS_SSL_PEER_VERIFY_FAILED) errors |= SslPolicyErrors::RemoteCertificateChainErrors;
            // The callback is asked once a certificate has been judged, not after a plain
            // connection failure. It can refuse a good certificate but cannot accept a bad one:
            // whatever it answers, a failed verification leaves rc different from OK and throws
            // below.
            const bool handshakeDone = rc == AMQP_STATUS_OK || errors != SslPolicyErrors::None;
            if (handshakeDone && ssl.CertificateValidationCallback) {
                const bool accepted = ssl.CertificateValidationCallback(errors);
                if (rc == AMQP_STATUS_OK && !accepted)
                    throw AmqpError(where + ": the server certificate was refused by the certificate check");
            }
        }
        if (rc != AMQP_STATUS_OK) throw AmqpError(where + ": " + amqp_error_string2(rc));

        FieldTable props;
        if (!factory_.ClientProvidedName.empty()) props["connection_name"] = factory_.ClientProvidedName;
        Table table(props);
        amqp_table_t t = table.get();
        // Zero sets no limit of ours on channels, and 131072 is the largest frame size asked for.
        // The text returned by reveal() is a temporary that lives until this call has ended.
        amqp_rpc_reply_t r = amqp_login_with_properties(conn_, factory_.VirtualHost.c_str(), 0, 131072,
                                                        factory_.RequestedHeartbeat, &t, AMQP_SASL_METHOD_PLAIN,
                                                        factory_.UserName.c_str(), factory_.Password.reveal().c_str());
        if (r.reply_type != AMQP_RESPONSE_NORMAL) {
            std::string text;
            if (r.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION && r.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
                auto* c = static_cast<amqp_connection_close_t*>(r.reply.decoded);
                text = std::to_string(c->reply_code) + " " + BytesText(c->reply_text);
            } else if (r.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION) {
                text = amqp_error_string2(r.library_error);
            } else {
                text = "login refused";
            }
            throw AmqpError(where + ": login of user " + factory_.UserName + " failed: " + text);
        }
        const timeval rpc{10, 0};
        // Without a limit, a broker that stops answering would block the I/O thread, and with it
        // every waiting call. After 10 s the reply is a library error, which Check treats as a
        // lost connection.
        amqp_set_rpc_timeout(conn_, &rpc);
    }

    static constexpr std::uint64_t factory_maxBody = 64u * 1024u * 1024u;

    const ConnectionFactory factory_;
    std::vector<std::string> hosts_;
    std::thread thread_;
    std::atomic<std::thread::id> ioThreadId_{};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> open_{false};
    std::atomic<int> recoveries_{0};
    int wakeFd_ = -1;

    std::mutex commandMutex_;
    std::deque<std::function<void()>> commands_;
    // Guarded by commandMutex_, like the queue.
    bool finished_ = false;

    mutable std::mutex endpointMutex_;
    std::string endpoint_;

    // I/O thread.
    amqp_connection_state_t conn_ = nullptr;
    std::chrono::steady_clock::time_point lostAt_{};
    // Closed channels stay here with their flag cleared. Adding to a std::map leaves other entries
    // in place, so a handler may create a channel while one of these is in use.
    std::map<std::uint16_t, ChannelState> channels_;
    // Starts at 1, since AMQP keeps channel 0 for the connection itself.
    std::uint16_t nextChannel_ = 1;
    std::vector<QueueRec> queues_;
    std::vector<BindRec> bindings_;
    std::map<std::string, ConsumerRec> consumers_;
};

}  // namespace detail

// --- Channel.

Channel::Channel(std::shared_ptr<detail::Engine> engine, std::uint16_t number, std::shared_ptr<std::atomic<bool>> open)
    : engine_(std::move(engine)), number_(number), open_(std::move(open)) {}
Channel::~Channel() = default;

// Both flags are atomic, so any thread may ask. The answer can be outdated at once, and the
// commands check again on the I/O thread.
bool Channel::IsOpen() const { return engine_->IsOpen() && open_->load(); }

void Channel::ExchangeDeclare(const std::string& exchange, const std::string& type, bool durable, bool autoDelete) {
    // The plain engine pointer is enough in this and the similar calls: Call returns after the
    // command has run, and this object holds the engine until then.
    engine_->Call<void>([=, e = engine_.get(), n = number_] { e->ExchangeDeclare(n, exchange, type, durable, autoDelete, false); });
}
void Channel::ExchangeDelete(const std::string& exchange) {
    engine_->Call<void>([=, e = engine_.get(), n = number_] { e->ExchangeDeclare(n, exchange, "", false, false, true); });
}

std::string Channel::QueueDeclare(const std::string& queue, bool durable, bool exclusive, bool autoDelete,
                                  const FieldTable& arguments) {
    return engine_->Call<std::string>([=, e = engine_.get(), n = number_] {
        return e->QueueDeclare(n, queue, durable, exclusive, autoDelete, arguments);
    });
}
std::string Channel::QueueDeclare() { return QueueDeclare("", false, true, true, {}); }

void Channel::QueueBind(const std::string& queue, const std::string& exchange, const std::string& routingKey,
                        const FieldTable& arguments) {
    engine_->Call<void>([=, e = engine_.get(), n = number_] { e->QueueBind(n, queue, exchange, routingKey, arguments, true); });
}
void Channel::QueueUnbind(const std::string& queue, const std::string& exchange, const std::string& routingKey,
                          const FieldTable& arguments) {
    engine_->Call<void>([=, e = engine_.get(), n = number_] { e->QueueBind(n, queue, exchange, routingKey, arguments, false); });
}
std::uint32_t Channel::QueueDelete(const std::string& queue, bool ifUnused, bool ifEmpty) {
    return engine_->Call<std::uint32_t>([=, e = engine_.get(), n = number_] { return e->QueueDelete(n, queue, ifUnused, ifEmpty); });
}

void Channel::BasicPublish(const std::string& exchange, const std::string& routingKey, bool mandatory,
                           const BasicProperties& properties, std::string body) {
    // Gives the caller an error at once when the connection is known to be down. If it breaks
    // later, before the command runs, Publish logs the loss instead.
    if (!engine_->IsOpen()) throw AmqpError("AMQP connection is not open");
    // Nobody waits for this command, so the Channel may be gone when it runs. It therefore carries
    // its own copies of the arguments and a shared pointer that keeps the engine alive.
    const bool posted = engine_->Post([e = engine_.get(), keep = engine_, n = number_, exchange, routingKey, mandatory, properties,
                                       body = std::move(body)] { e->Publish(n, exchange, routingKey, mandatory, properties, body); });
    if (!posted) throw AmqpError("AMQP connection is closed");
}

std::string Channel::BasicConsume(const std::string& queue, bool autoAck, std::shared_ptr<EventingBasicConsumer> consumer) {
    // A consumer without handlers stands in for null, so the engine can use the pointer without
    // testing it.
    if (!consumer) consumer = std::make_shared<EventingBasicConsumer>();
    return engine_->Call<std::string>([=, e = engine_.get(), n = number_] { return e->Consume(n, queue, autoAck, consumer); });
}

void Channel::BasicCancel(const std::string& consumerTag) {
    engine_->Call<void>([=, e = engine_.get(), n = number_] { e->Cancel(n, consumerTag); });
}

void Channel::Close() {
    try {
        engine_->Call<void>([e = engine_.get(), n = number_] { e->CloseChannel(n); });
    } catch (const AmqpError&) {
        // The connection is gone: so is the channel.
    }
}

std::string Channel::ToString() const {
    return "Channel#" + std::to_string(number_) + "(" + engine_->Endpoint() + (IsOpen() ? ", open)" : ", closed)");
}

// --- Connection.

Connection::Connection(std::shared_ptr<detail::Engine> engine) : engine_(std::move(engine)) {}

std::shared_ptr<Connection> Connection::Open(const ConnectionFactory& factory, const std::vector<std::string>& hosts) {
    auto engine = std::make_shared<detail::Engine>(factory, hosts);
    // Throws when no host can be reached, and then no Connection is made.
    engine->Start();
    return std::shared_ptr<Connection>(new Connection(std::move(engine)));
}

// Waits for the I/O thread, so queued publishes are still sent if the connection is open. Channels
// that outlive this object keep the engine in memory, but their commands are refused.
Connection::~Connection() { Close(); }

std::shared_ptr<Channel> Connection::CreateModel() {
    auto engine = engine_;
    // Runs on the I/O thread because the channel counter and the records belong to it. The flag
    // starts false and OpenChannel raises it after the broker's answer; if that fails, the
    // exception reaches the caller and the number stays used.
    return engine_->Call<std::shared_ptr<Channel>>([engine] {
        const std::uint16_t n = engine->NextChannelNumber();
        auto flag = std::make_shared<std::atomic<bool>>(false);
        auto channel = std::make_shared<Channel>(engine, n, flag);
        engine->OpenChannel(n, channel, flag);
        return channel;
    });
}

bool Connection::IsOpen() const { return engine_->IsOpen(); }
void Connection::Close() { engine_->Stop(); }
std::string Connection::Endpoint() const { return engine_->Endpoint(); }
int Connection::RecoveryCount() const { return engine_->RecoveryCount(); }
std::string Connection::ToString() const {
    return "Connection(" + engine_->Endpoint() + (IsOpen() ? ", open)" : ", closed)");
}

}  // namespace bingo::amqp
