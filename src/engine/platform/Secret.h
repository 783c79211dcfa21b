// engine::Secret: a credential string (token, password, guest account) that never prints: streaming or
// formatting it gives "***". Read the value with reveal() only where it is sent or stored.
#pragma once

#include <ostream>
#include <string>

namespace engine {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}
    Secret(const Secret&) = default;
    Secret(Secret&&) noexcept = default;
    Secret& operator=(const Secret&) = default;
    Secret& operator=(Secret&&) noexcept = default;
    ~Secret();

    const std::string& reveal() const { return value_; }
    bool empty() const { return value_.empty(); }
    std::string ToString() const { return "***"; }
    bool operator==(const Secret& other) const { return value_ == other.value_; }

    friend std::ostream& operator<<(std::ostream& out, const Secret&) { return out << "***"; }

private:
    std::string value_;
};

}  // namespace engine
