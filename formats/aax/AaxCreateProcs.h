#pragma once

namespace qt::aax {

// The effect create procedure: a new effect object as its AAX_IEffectParameters, carrying one
// reference, its editor work started; null when the construction failed.
void* CreateAaxEffect();

}  // namespace qt::aax
