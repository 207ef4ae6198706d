// The run-time profile of this build. It is read only inside textio: the
// console's line form, the stop, the fatal exit status and what a math error
// does depend on it; nothing else does.
#pragma once

namespace kalven::textio {

enum class Profile {
  primary,    // console records from their second column, stop line, math errors end the run
  alternate,  // console records whole, silent stop, math errors carried on as NaN and infinities
};

#if defined(KALVEN_ALTERNATE_PROFILE)
inline constexpr Profile kProfile = Profile::alternate;
#else
inline constexpr Profile kProfile = Profile::primary;
#endif

}  // namespace kalven::textio
