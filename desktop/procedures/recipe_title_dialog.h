// PROCTITLE: a recipe's title. Modal; 1 when a title was stored in the
// recipe, 2 when cancelled (the title unchanged).
#pragma once
#include <QWidget>

#include "procedures/recipe.h"

int EditRecipeTitle(QWidget* owner, Recipe& recipe);
