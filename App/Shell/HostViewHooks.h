#pragma once
// The platform hook entries through which the paint core reaches the view of a layer stack, the
// layer-stack view: the core keeps the view as an opaque host pointer in each stack. Entries that the
// owners above the core wrote themselves are kept.

struct PlatformHookTable;

void fillHostViewHooks(PlatformHookTable& table);
