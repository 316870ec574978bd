# Bullet is the reference the physics benchmark measures itself against (Debian's libbullet-dev, which the
# test command installs); without it the benchmark runs our world alone.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(WH_BULLET QUIET IMPORTED_TARGET bullet)
endif()
if(WH_BULLET_FOUND)
    target_sources(bench_physics PRIVATE ${CMAKE_CURRENT_LIST_DIR}/BulletScene.cpp)
    target_link_libraries(bench_physics PRIVATE PkgConfig::WH_BULLET)
    target_compile_definitions(bench_physics PRIVATE WH_BENCH_BULLET=1)
else()
    message(STATUS "Bullet not found: bench_physics runs without its reference")
endif()
