// Fixture: shared test support.
#pragma once
