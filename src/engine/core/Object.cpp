// Instance ids and liveness of scene-graph objects.
#include "engine/core/Object.h"

namespace engine {
namespace {
int g_nextInstanceId = 1;
}

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(g_nextInstanceId++), life_(std::make_shared<detail::Life>()) {}

Object::Object(const Object& other)
    : name_(other.name_), instanceId_(g_nextInstanceId++), life_(std::make_shared<detail::Life>()) {}

Object::~Object() { life_->alive = false; }

}  // namespace engine
