#pragma once
// Marks the object the publisher's advertisement appears over; its activation does nothing.

#include "platform/core/behaviour.h"

namespace hk {

class TypeRegistry;

class ShowAdSrc : public Behaviour {
public:
    static void RegisterType(TypeRegistry& r);

protected:
    void OnEnable() override {}
};

}  // namespace hk
