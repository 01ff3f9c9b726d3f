#!/usr/bin/env bash
# Builds the plug-in, installs the VST3 and LV2 for this user and starts the Standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build_dir=${K715_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)" \
    --target K715Calvara_Standalone K715Calvara_VST3 K715Calvara_LV2

artefacts="$build_dir/K715Calvara_artefacts/RelWithDebInfo"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/K715 Calvara.vst3" "$HOME/.lv2/K715 Calvara.lv2"
cp -R "$artefacts/VST3/K715 Calvara.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/K715 Calvara.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/K715 Calvara.vst3"
echo "Installed: $HOME/.lv2/K715 Calvara.lv2"

standalone="$artefacts/Standalone/K715 Calvara"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$standalone"
else
    echo "No display: start the Standalone app later with: \"$standalone\""
fi
