#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with. Idempotent: apt-get runs only
# when a package is missing, and "apt-get update" at most once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libsqlite3-dev nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libzip-dev
  libpng-dev libjpeg-dev liblua5.4-dev librabbitmq-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  rabbitmq-server openssl curl unzip zip python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
