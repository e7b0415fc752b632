/*
 * Keeps one replaceable maker for the whole program and calls it for each new panel requested.
 */
#include "SosPanel.h"

namespace {
SosPanel::Factory &factory()
{
    static SosPanel::Factory maker;
    return maker;
}
} // namespace

void SosPanel::setDefaultSosViewFactory(Factory maker)
{
    factory() = std::move(maker);
}

std::unique_ptr<SosPanel> SosPanel::defaultSosView()
{
    return factory() ? factory()() : nullptr;
}
