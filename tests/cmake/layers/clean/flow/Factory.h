// Fixture: a flow header.
#pragma once
