#pragma once
// Something a cut can sever: a vine, a rope. What a cut does to it is its own business.

namespace hk {

class ICuttable {
public:
    virtual ~ICuttable() = default;

    /// Struck by a cut of strength `cutLevel`.
    virtual void Cut(int cutLevel) = 0;
};

}  // namespace hk
