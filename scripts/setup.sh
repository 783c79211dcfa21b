#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with, and the one non-C locale the
# locale tests switch to (de_DE.UTF-8, with its decimal comma). Idempotent: apt-get runs only when a
# package is missing, and "apt-get update" at most once; locale-gen only when the locale is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libsqlite3-dev nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libzip-dev
  libpng-dev libjpeg-dev liblua5.4-dev librabbitmq-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  rabbitmq-server openssl curl unzip zip python3 locales clang libclang-rt-dev
  libpugixml-dev libfreetype-dev fonts-dejavu-core
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# locale -a spells it "de_DE.utf8".
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup: generating the locale de_DE.UTF-8"
  if ! grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    if grep -q '^# *de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
      $sudo sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    else
      echo "de_DE.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  fi
  $sudo locale-gen
fi
