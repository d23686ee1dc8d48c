#pragma once
// Whether GL objects can still be deleted; never included outside platform/.
//
// Objects of the system may outlive the GL context (records destroyed after the entry
// returns, wrappers released after the device). Their GL names died with the context then,
// and calling GL without a current context is not allowed, so releases check first.

bool GlContextIsCurrent();
