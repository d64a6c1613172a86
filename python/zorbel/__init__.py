"""zorbel: line up Python code into columns."""
