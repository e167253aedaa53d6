// Writing the configuration to the settings tree, and deleting the tree; the
// keys' values are in their Stored*Key files.
#include <vector>

#include "platform/RegistryKey.h"
#include "platform/RegistryStore.h"
#include "shell/RegistrySettings.h"
#include "shell/StoredSettingsKeys.h"

namespace quelvar {

std::string SettingsSaveFailureText(const std::vector<std::string>& problems) {
  std::string text = "错误：设置未能保存。";
  // Each of the store's problems goes on its own line after the heading.
  for (const std::string& problem : problems) text += "\n" + problem;
  return text;
}

bool SaveConfigToRegistry(platform::RegistryStore& store, const RegistryContext& ctx, const LiveConfig& live,
                          const MainViewSettings& view, const WaveViewState& wave, const RefusedSettings* refused) {
  using platform::RegistryKey;
  const RefusedSettings none;
  // With no flags given, an empty set means that every field is written.
  const RefusedSettings& flags = refused != nullptr ? *refused : none;
  // Every key is written between BeginUpdate and EndUpdate. The inner block ends the lifetimes of
  // the keys before EndUpdate runs.
  store.BeginUpdate();
  {
    RegistryKey card(store, CardKeyPath(ctx, live));
    SaveCardKey(card, ctx, live);
    RegistryKey layout(store, LayoutKeyPath(ctx, live));
    SaveLayoutKey(layout, ctx, live, flags);
    RegistryKey color(store, AppKeyPath(ctx) + "\\Color");
    SaveColorKey(color, live);
    RegistryKey quelvar(store, AppKeyPath(ctx) + "\\Quelvar");
    SaveQuelvarKey(quelvar, live, view, wave);
    RegistryKey algorithm(store, AppKeyPath(ctx) + "\\Algorithm");
    SaveAlgorithmKey(algorithm, live, flags);
    if (ctx.PidMode == 1) {
      RegistryKey pid(store, AppKeyPath(ctx) + "\\PID");
      SavePidKey(pid, live);
    }
  }
  // The outcome of the batch is the only result returned; the individual writes are not checked
  // here.
  return store.EndUpdate();
}

bool DeleteRegistryTree(platform::RegistryStore& store, std::string_view key) {
  // A key that does not exist counts as deleted, so deleting twice succeeds.
  if (!store.KeyExists(key)) return true;
  const std::string path(key);
  const std::vector<std::string> subkeys = store.SubkeyNames(path);
  bool ok = true;
  // Subkeys are deleted deepest first by recursion, in reverse order. Because the recursive call
  // comes before `&& ok`, one failure does not stop the remaining deletions.
  for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) ok = DeleteRegistryTree(store, path + "\\" + *it) && ok;
  // The key itself is still deleted after a child has failed, but the result is then false.
  return store.DeleteKey(path) && ok;
}

}  // namespace quelvar
