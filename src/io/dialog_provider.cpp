/*
 * Keeps the one provider in a function-local static and creates the native one on first request,
 * so installing null simply leads to a fresh native one later.
 */
#include "io/dialog_provider.h"

#include "io/native_dialogs.h"

namespace norv {
namespace {

std::unique_ptr<DialogProvider>& installed() {
    static std::unique_ptr<DialogProvider> provider;
    return provider;
}

}  // namespace

DialogProvider& dialogProvider() {
    auto& provider = installed();
    if (!provider) provider = std::make_unique<NativeDialogs>();
    return *provider;
}

std::unique_ptr<DialogProvider> setDialogProvider(std::unique_ptr<DialogProvider> provider) {
    // Null when no provider has been installed or requested yet.
    auto previous = std::move(installed());
    installed() = std::move(provider);
    return previous;
}

}  // namespace norv
