# Shared by the scripts in this folder and by CI. Source it; it changes to the top of the repository.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# install_packages GROUP: installs what is missing of that group of packages.txt.
install_packages() {
    local package missing=() as_root=()
    for package in $(awk -v group="$1" '$1 == group { $1 = ""; print }' scripts/packages.txt); do
        if [[ "$(dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null | head -n 1)" != installed ]]; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]} > 0)) || return 0

    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]: installs what the preset needs, then configures and builds it in build/PRESET.
build() {
    local preset=$1
    shift
    install_packages build
    case "$preset" in clang | fuzz) install_packages clang ;; esac
    cmake --preset "$preset" --log-level=WARNING >/dev/null
    cmake --build "build/$preset" --target "${@:-all}"
}
