#pragma once
// The publisher's shell in the level data. Its objects (the consent dialog, the links to the
// publisher's pages) are made inactive and only shown while the publisher service has a shell,
// so without a publisher nothing of it is drawn and no press reaches it. It also holds the
// panels that the local stand-in shows for its interstitials, its pages and its compliance
// loading panel; a real publisher draws its own.

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace hk {

class GameObject;
class TextLabel;
class TypeRegistry;

class PublisherShell : public Component {
public:
    /// The shell of the scene loaded last.
    static inline Ref<PublisherShell> Instance;

    /// Shown at creation while the publisher service has a shell.
    std::vector<Ref<GameObject>> _shellObjects;
    /// Closed by CloseConsent, which both its buttons call after their own step.
    Ref<GameObject> _consentDialog;
    /// A full-screen panel; `_interstitialText`'s template gets the call's name ({0}) and
    /// its number since the start ({1}).
    Ref<GameObject> _interstitial;
    Ref<TextLabel> _interstitialText;
    /// A placeholder page; `_pageTitle`'s template gets the page's name ({0}).
    Ref<GameObject> _page;
    Ref<TextLabel> _pageTitle;
    Ref<GameObject> _loadingPanel;

    void CloseConsent();
    void ShowInterstitial(std::string_view call, int number);
    void CloseInterstitial();
    void ShowPage(std::string_view name);
    void ClosePage();

    /// This frame's press is a pointer press on a shown part of the shell: it answers the
    /// shell, not the game behind it.
    bool TookPointerPress() const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;

private:
    bool Owns(const GameObject& object) const;

    std::string _interstitialTemplate;
    std::string _pageTemplate;
};

}  // namespace hk
