// Base of everything in the scene graph (game objects and components): a name, an instance id and the
// liveness token that weak handles (engine::Ref) watch.
#pragma once

#include <memory>
#include <string>

namespace engine {

namespace detail {
// Shared between an object and every weak handle to it; cleared when the object is destroyed.
struct Life {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    // Unique for the run, never reused (positive, increasing).
    int GetInstanceID() const { return instanceId_; }
    // False once the object has been destroyed (its memory may live until the end of the frame).
    bool alive() const { return life_->alive; }

    const std::shared_ptr<detail::Life>& life() const { return life_; }

protected:
    explicit Object(std::string name = {});
    // A copy is a new object: same name, new id, its own liveness.
    Object(const Object& other);

    // Called by the engine when the object is destroyed: every Ref to it reads null from now on.
    void MarkDestroyed() { life_->alive = false; }
    friend class World;

private:
    std::string name_;
    int instanceId_;
    std::shared_ptr<detail::Life> life_;
};

}  // namespace engine
