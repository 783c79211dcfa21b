// Messages of the in-process dispatcher: the base class with its type and the derived messages that screens
// and scripts dispatch.
#pragma once

#include "net/GameMessageType.h"

#include <cstdint>
#include <memory>

namespace bingo {

// A message is used on the main thread only. enable_shared_from_this lets a listener that must keep the
// message (a script) share the sender's copy when the sender owns it through a shared_ptr.
class BaseMessage : public std::enable_shared_from_this<BaseMessage> {
public:
    explicit BaseMessage(GameMessageType type) : type(type) {}
    BaseMessage(const BaseMessage& other) : std::enable_shared_from_this<BaseMessage>(), type(other.type) {}
    BaseMessage& operator=(const BaseMessage& other) {
        type = other.type;
        return *this;
    }
    virtual ~BaseMessage() = default;

    GameMessageType Type() const { return type; }
    void Type(GameMessageType value) { type = value; }

    // A new plain BaseMessage of the same type: the derived class and its fields are not copied.
    std::shared_ptr<BaseMessage> Clone() const { return std::make_shared<BaseMessage>(type); }
    // A full copy of the dynamic type with all its fields (for a listener that keeps the message).
    virtual std::shared_ptr<BaseMessage> CopyShared() const { return std::make_shared<BaseMessage>(*this); }

protected:
    GameMessageType type;
};

class GetStarMsg : public BaseMessage {
public:
    explicit GetStarMsg(GameMessageType type) : BaseMessage(type) {}
    std::shared_ptr<BaseMessage> CopyShared() const override { return std::make_shared<GetStarMsg>(*this); }

    std::int32_t mapid = 10;
    std::int32_t star = 0;
};

class SkillTipsMsg : public BaseMessage {
public:
    explicit SkillTipsMsg(GameMessageType type) : BaseMessage(type) {}
    std::shared_ptr<BaseMessage> CopyShared() const override { return std::make_shared<SkillTipsMsg>(*this); }
};

class RefreshMainStarMsg : public BaseMessage {
public:
    explicit RefreshMainStarMsg(GameMessageType type) : BaseMessage(type) {}
    std::shared_ptr<BaseMessage> CopyShared() const override {
        return std::make_shared<RefreshMainStarMsg>(*this);
    }
};

class Guid3Msg : public BaseMessage {
public:
    explicit Guid3Msg(GameMessageType type) : BaseMessage(type) {}
    std::shared_ptr<BaseMessage> CopyShared() const override { return std::make_shared<Guid3Msg>(*this); }
};

class Guid4Msg : public BaseMessage {
public:
    explicit Guid4Msg(GameMessageType type) : BaseMessage(type) {}
    std::shared_ptr<BaseMessage> CopyShared() const override { return std::make_shared<Guid4Msg>(*this); }
};

}  // namespace bingo
