/*
 * Lets an image fade by handing both fades to the shared widget helpers under the tag "ImageUI";
 * SetAlpha is where the image itself is touched, and it does nothing when no image is set.
 */
#include "game/ui/image_ui.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "game/ui/widget_fades.h"
#include "platform/tween/tween_service.h"

namespace hk {

void ImageUI::OnCreate() {
    if (!_image) Log::Error("ImageUI on '{}' has no image to fade", gameObject().name());
}

void ImageUI::FadeOut(float time, float delay, std::function<void()> onComplete) {
    FadeWidgetOut(*this, "ImageUI", time, delay, std::move(onComplete));
}

void ImageUI::FadeIn(float time, float delay, std::function<void()> onComplete) {
    FadeWidgetIn(*this, "ImageUI", time, delay, std::move(onComplete));
}

void ImageUI::SetAlpha(float t) {
    if (Image* image = _image.get()) image->SetAlpha(t);
}

}  // namespace hk
